"""Reads the word and pair probabilities of a CMU Sphinx language model.

usage: sphinx_lm.py unigrams MODEL.lm.bin OUTPUT.arpa
       sphinx_lm.py pairs MODEL.lm.bin UNIGRAMS.arpa COUNTS.tsv PAIRS.tsv TRIPLES.tsv

The model is read through Debian's Python bindings of sphinxbase (python3-sphinxbase,
python3-pocketsphinx).

unigrams: the model is written as ARPA text. The writer of that version stops the process with a
failed assertion once the unigrams are written, while it writes the bigrams; so the model is
written by a child process, whose output streams are flushed when it aborts, and only the
unigram section is kept: the "\\data\\" header, the declared unigram count and exactly that many
unigram lines ("log10 probability<TAB>word[<TAB>backoff]"). An incomplete section, or a
probability outside [-99, 0], is an error.

pairs: for each of the CONTEXT_WORDS likeliest words of UNIGRAMS.arpa that the count table
COUNTS.tsv (entry index, spelling, count) holds (compared in lower case, as the model writes its
words: "i" is the table's "I"), the model's probability of each of the FOLLOWER_WORDS likeliest
such words after it, P(next | word) (the model's own backoff where it has no bigram); the
likeliest followers, other than the word itself (TOP_FOLLOWERS after the TOP_CONTEXTS likeliest
words, KEPT_FOLLOWERS after the rest), are written to PAIRS.tsv as "word<TAB>next<TAB>count"
lines, count = round(P x PAIR_SCALE), the expected followers in PAIR_SCALE occurrences of the
word, at most PAIR_CAP. The model's sentence start "<s>" is one more context word, written as the
dictionaries' sentence-start marker "XXY", so that its START_FOLLOWERS likeliest followers predict
the first word of a text and of each sentence; their counts are scaled so that the likeliest first
word counts START_TOP, as no counted text competes with them and the cap would make the first
words' order a tie. The bindings take the word list newest word first (["to", "want"] scores "to"
after "want"); the script checks that order on the model before using it. The three-word contexts
follow the TRIPLE_CONTEXTS likeliest pairs (by P(word) x P(next | word)): each pair's
KEPT_TRIPLE_FOLLOWERS likeliest followers by the model's three-word probability are written to
TRIPLES.tsv as "word<TAB>next<TAB>third<TAB>count" lines (count = round(P x TRIPLE_SCALE), at most
TRIPLE_CAP), those counting at least MIN_TRIPLE_COUNT.

Each output is written aside and renamed into place, so a failed run leaves no partial file.
"""

import heapq
import math
import os
import re
import subprocess
import sys
import tempfile


# Followers of the 6000 likeliest words (measured with predict_eval, six suggestions: 53.2 %
# keystroke savings after the 3000 likeliest, 53.4 % after 6000); drawn from the 3000 likeliest,
# as 6000 change nothing. The TOP_CONTEXTS likeliest words, which most text follows, keep
# TOP_FOLLOWERS followers and the rest KEPT_FOLLOWERS (2,449 of 5,328 keys with 100 for every
# word, 2,446 with 200 and 85 at a trie 2 % larger; 150 for every word, 2,445 at 40 % larger).
CONTEXT_WORDS = 6000
FOLLOWER_WORDS = 3000
TOP_CONTEXTS = 1000
TOP_FOLLOWERS = 200
KEPT_FOLLOWERS = 85
PAIR_SCALE = 100000.0
# A follower the model all but expects ("to" after "want") counts no more than this, so that it
# does not bury what the counted text adds after the same word (measured with predict_eval:
# next-word top-1 8.1 % uncapped, 9.3 % at 2000, 9.1 % at 1000; with the three-word contexts
# below, 3000 saves 5 keys more than 2000).
PAIR_CAP = 3000
MODEL_SENTENCE_START = "<s>"
# The first word of a sentence has more likely candidates than any other context: START_FOLLOWERS
# of them are kept (8 keys fewer than 100; 500 and 1000 change nothing), the likeliest counting
# START_TOP, as high as the engine lifts a sentence start.
START_FOLLOWERS = 300
START_TOP = 2000
# How often a word starts a sentence, for weighing the sentence starts among the pairs: about one
# word in twelve.
SENTENCE_START_WEIGHT = 1.0 / 12
# Three-word contexts: the TRIPLE_CONTEXTS likeliest pairs, each with its KEPT_TRIPLE_FOLLOWERS
# likeliest followers among the TRIPLE_CANDIDATES likeliest followers of its second word, each
# expected at least MIN_TRIPLE_COUNT times in TRIPLE_SCALE occurrences of the pair.
# They are keys of the cache's trie, searched by their first two words, so any number may share a
# first word (measured with predict_eval, six suggestions: 10000 contexts with 20 followers and at
# most 300 contexts of one first word, 52.7 % keystroke savings; 20000 with 30 and no such bound,
# 53.0 %; 20000 with 50, 53.1 % at a trie 1.6 times larger; drawing them from 1200 candidates
# instead of 300 saves 9 keys more, and the floor with at most 60 followers 2 more than 30
# followers without it, at a trie 2 % smaller; 25000 or 40000 contexts save nothing more).
TRIPLE_CONTEXTS = 20000
TRIPLE_CANDIDATES = 1200
KEPT_TRIPLE_FOLLOWERS = 60
MIN_TRIPLE_COUNT = 400
# Three-word counts: expected followers in TRIPLE_SCALE occurrences of the pair, at most
# TRIPLE_CAP (below the count at which the engine rescales a list), so that they keep their order.
TRIPLE_SCALE = 100000.0
TRIPLE_CAP = 32000
SENTENCE_START_MARKER = "XXY"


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
    """The words of the count table with their log10 probability, likeliest first."""
    with open(counts, encoding="utf-8") as f:
        known = {line.split("\t")[1].lower() for line in f if line.count("\t") == 2}
    with open(unigrams, encoding="utf-8") as f:
        section = unigram_section(f.read())
    scored = []
    for line in section.split("\n\\1-grams:\n", 1)[1].split("\n"):
        fields = line.split("\t")
        if len(fields) >= 2 and fields[1] in known:
            scored.append((-float(fields[0]), fields[1]))
    scored.sort()
    return [(word, -score) for score, word in scored]


def written_count(probability, scale=PAIR_SCALE, cap=PAIR_CAP):
    return min(round(probability * scale), cap)


def write_pairs(model, unigrams, counts, output, triples_output):
    likeliest = likeliest_words(unigrams, counts)
    words = [word for word, _ in likeliest]
    log10_unigram = dict(likeliest)
    lm, log_math = open_model(model)
    # Scores are logarithms to the base the log table uses; the probability is base^score.
    base = math.log(1.0001)

    if not lm.prob(["to", "want"]) > lm.prob(["want", "to"]):
        sys.stderr.write("sphinx_lm.py: the bindings do not take the newest word first\n")
        return 1
    followers = words[:FOLLOWER_WORDS]
    written = {MODEL_SENTENCE_START: SENTENCE_START_MARKER}
    lines = []
    # Each context word's likeliest followers by the pair probability, kept for the three-word
    # contexts below; and how likely each written pair is to occur at all.
    candidates = {}
    pair_weights = []
    # Some forty million scores are asked for: the method is looked up once, and each list is
    # ranked by one sort (the same order as heapq.nlargest, and faster for so few dropped).
    prob = lm.prob
    for rank, word in enumerate(words[:CONTEXT_WORDS] + [MODEL_SENTENCE_START]):
        scored = [(prob([next_word, word]), next_word) for next_word in followers
                  if next_word != word]
        scored.sort(reverse=True)
        candidates[word] = scored[:TRIPLE_CANDIDATES]
        sentence_start = word == MODEL_SENTENCE_START
        limit = (START_FOLLOWERS if sentence_start else
                 TOP_FOLLOWERS if rank < TOP_CONTEXTS else KEPT_FOLLOWERS)
        kept = [(math.exp(score * base), next_word)
                for score, next_word in candidates[word][:limit]]
        scale = START_TOP / kept[0][0] if sentence_start and kept else PAIR_SCALE
        first = SENTENCE_START_WEIGHT if sentence_start else 10 ** log10_unigram[word]
        for pair_probability, next_word in kept:
            count = written_count(pair_probability, scale)
            if count >= 1:
                lines.append("%s\t%s\t%d\n" % (written.get(word, word), next_word, count))
                pair_weights.append((first * pair_probability, word, next_word))
    write_aside(output, "".join(sorted(lines)))
    print("%s: %d pairs" % (output, len(lines)))

    # The three-word contexts: the likeliest pairs, each followed by the likeliest of the second
    # word's own likeliest followers. A follower the model has no three-word entry for scores the
    # pair probability times the pair's backoff weight, in the same order as after the second word
    # alone, so the likeliest followers of the second word hold nearly all that can come first.
    # The followers are ranked by the model's score, a logarithm in whole units: the probability
    # keeps its order and its ties, and is worked out for the kept followers alone (some 24
    # million scores are ranked).
    lines = []
    for _, first, second in heapq.nlargest(TRIPLE_CONTEXTS, pair_weights):
        scored = [(prob([next_word, second, first]), next_word)
                  for _, next_word in candidates.get(second, []) if next_word != second]
        scored.sort(reverse=True)
        for score, next_word in scored[:KEPT_TRIPLE_FOLLOWERS]:
            count = written_count(math.exp(score * base), TRIPLE_SCALE, TRIPLE_CAP)
            if count >= MIN_TRIPLE_COUNT:
                lines.append("%s\t%s\t%s\t%d\n" % (written.get(first, first), second, next_word,
                                                    count))
    del lm, log_math
    write_aside(triples_output, "".join(sorted(lines)))
    print("%s: %d three-word contexts" % (triples_output, len(lines)))
    return 0


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--child":
        write_model(args[1], args[2])
        return 0
    if len(args) == 3 and args[0] == "unigrams":
        return write_unigrams(args[1], args[2])
    if len(args) == 6 and args[0] == "pairs":
        return write_pairs(args[1], args[2], args[3], args[4], args[5])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
