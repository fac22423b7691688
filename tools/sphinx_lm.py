"""Reads the word and pair probabilities of a CMU Sphinx language model.

usage: sphinx_lm.py unigrams MODEL.lm.bin OUTPUT.arpa
       sphinx_lm.py pairs MODEL.lm.bin UNIGRAMS.arpa COUNTS.tsv OUTPUT.tsv

The model is read through Debian's Python bindings of sphinxbase (python3-sphinxbase,
python3-pocketsphinx).

unigrams: the model is written as ARPA text. The writer of that version stops the process with a
failed assertion once the unigrams are written, while it writes the bigrams; so the model is
written by a child process, whose output streams are flushed when it aborts, and only the
unigram section is kept: the "\\data\\" header, the declared unigram count and exactly that many
unigram lines ("log10 probability<TAB>word[<TAB>backoff]"). An incomplete section, or a
probability outside [-99, 0], is an error.

pairs: for each of the CONTEXT_WORDS likeliest words of UNIGRAMS.arpa that the count table
COUNTS.tsv (entry index, spelling, count) holds, the model's probability of each of the
FOLLOWER_WORDS likeliest such words after it, P(next | word) (the model's own backoff where it
has no bigram); the KEPT_FOLLOWERS likeliest followers, other than the word itself, are written
as "word<TAB>next<TAB>count" lines, count = round(P x PAIR_SCALE), the expected followers in
PAIR_SCALE occurrences of the word, at most PAIR_CAP. The bindings take the word list newest
word first (["to", "want"] scores "to" after "want"); the script checks that order on the model
before using it.

Each OUTPUT is written aside and renamed into place, so a failed run leaves no partial file.
"""

import heapq
import math
import os
import re
import subprocess
import sys
import tempfile


CONTEXT_WORDS = 3000
FOLLOWER_WORDS = 3000
KEPT_FOLLOWERS = 100
PAIR_SCALE = 100000.0
# A follower the model all but expects ("to" after "want") counts no more than this, so that it
# does not bury what the counted text adds after the same word (measured with predict_eval:
# next-word top-1 8.1 % uncapped, 9.3 % at 2000, 9.1 % at 1000).
PAIR_CAP = 2000


def open_model(model):
    """The model, with the log table it keeps using (which must outlive it)."""
    from pocketsphinx.pocketsphinx import Decoder
    from sphinxbase.sphinxbase import LogMath, NGramModel

    config = Decoder.default_config()
    config.set_string("-logfn", os.devnull)
    log_math = LogMath()
    return NGramModel(config, log_math, model), log_math


def write_model(model, arpa):
    """Runs in the child: writes the model as ARPA, flushing C streams if the writer aborts."""
    import ctypes
    import signal

    libc = ctypes.CDLL(None)
    handler_type = ctypes.CFUNCTYPE(None, ctypes.c_int)
    flush = handler_type(lambda _signal: libc.fflush(None))
    libc.signal(signal.SIGABRT, flush)
    lm, log_math = open_model(model)
    lm.write(arpa, lm.str_to_type("arpa"))
    del lm, log_math


def unigram_section(text):
    """The header and unigram lines of ARPA text; raises ValueError when incomplete."""
    declared = re.search(r"^ngram 1=(\d+)$", text, re.MULTILINE)
    start = text.find("\n\\1-grams:\n")
    if declared is None or start < 0:
        raise ValueError("no unigram section")
    count = int(declared.group(1))
    lines = text[start + len("\n\\1-grams:\n"):].split("\n")
    unigrams = []
    for line in lines:
        if line == "" or line.startswith("\\"):
            break
        fields = line.split("\t")
        if len(fields) < 2:
            raise ValueError("a unigram line without a word: %r" % line)
        if not -99.5 <= float(fields[0]) <= 0:
            raise ValueError("a unigram probability out of range: %r" % line)
        unigrams.append(line)
    # The last line may have been cut by the abort; only a line that ends in a newline counts.
    if len(unigrams) > count or (len(unigrams) == count and text[start:].count("\n") < count + 2):
        raise ValueError("the unigram section does not end where declared")
    if len(unigrams) < count:
        raise ValueError("%d of %d unigrams written" % (len(unigrams), count))
    return "\\data\\\nngram 1=%d\n\n\\1-grams:\n%s\n\n\\end\\\n" % (count, "\n".join(unigrams))


def write_aside(output, text):
    aside = output + ".part"
    with open(aside, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(aside, output)


def write_unigrams(model, output):
    folder = os.path.dirname(os.path.abspath(output))
    with tempfile.TemporaryDirectory(dir=folder) as scratch:
        arpa = os.path.join(scratch, "model.arpa")
        child = subprocess.run([sys.executable, __file__, "--child", model, arpa],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        try:
            with open(arpa, encoding="utf-8", errors="strict") as f:
                section = unigram_section(f.read())
        except (OSError, ValueError, UnicodeDecodeError) as error:
            sys.stderr.write("sphinx_lm.py: %s: %s (writer exit status %d)\n%s" %
                             (model, error, child.returncode, child.stderr.decode(errors="replace")[-2000:]))
            return 1
    write_aside(output, section)
    print("%s: %s" % (output, section.split("\n")[1]))
    return 0


def likeliest_words(unigrams, counts):
    """The words of the count table, likeliest first by the unigram section."""
    with open(counts, encoding="utf-8") as f:
        known = {line.split("\t")[1] for line in f if line.count("\t") == 2}
    with open(unigrams, encoding="utf-8") as f:
        section = unigram_section(f.read())
    scored = []
    for line in section.split("\n\\1-grams:\n", 1)[1].split("\n"):
        fields = line.split("\t")
        if len(fields) >= 2 and fields[1] in known:
            scored.append((-float(fields[0]), fields[1]))
    scored.sort()
    return [word for _, word in scored]


def write_pairs(model, unigrams, counts, output):
    words = likeliest_words(unigrams, counts)
    lm, log_math = open_model(model)
    # Scores are logarithms to the base the log table uses; the probability is base^score.
    base = math.log(1.0001)
    if not lm.prob(["to", "want"]) > lm.prob(["want", "to"]):
        sys.stderr.write("sphinx_lm.py: the bindings do not take the newest word first\n")
        return 1
    followers = words[:FOLLOWER_WORDS]
    lines = []
    for word in words[:CONTEXT_WORDS]:
        scored = ((lm.prob([next_word, word]), next_word) for next_word in followers
                  if next_word != word)
        for score, next_word in heapq.nlargest(KEPT_FOLLOWERS, scored):
            count = min(round(math.exp(score * base) * PAIR_SCALE), PAIR_CAP)
            if count >= 1:
                lines.append("%s\t%s\t%d\n" % (word, next_word, count))
    del lm, log_math
    write_aside(output, "".join(sorted(lines)))
    print("%s: %d pairs" % (output, len(lines)))
    return 0


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--child":
        write_model(args[1], args[2])
        return 0
    if len(args) == 3 and args[0] == "unigrams":
        return write_unigrams(args[1], args[2])
    if len(args) == 5 and args[0] == "pairs":
        return write_pairs(args[1], args[2], args[3], args[4])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
