"""Writes the unigram section of a CMU Sphinx language model as ARPA text.

usage: lm_unigrams.py MODEL.lm.bin OUTPUT.arpa

The model is read and written as ARPA through Debian's Python bindings of sphinxbase
(python3-sphinxbase, python3-pocketsphinx). The writer of that version stops the process with a
failed assertion once the unigrams are written, while it writes the bigrams; so the model is
written by a child process, whose output streams are flushed when it aborts, and only the
unigram section is kept: the "\\data\\" header, the declared unigram count and exactly that many
unigram lines ("log10 probability<TAB>word[<TAB>backoff]"). An incomplete section, or a
probability outside [-99, 0], is an error.
OUTPUT is written aside and renamed into place, so a failed run leaves no partial file.
"""

import os
import re
import subprocess
import sys
import tempfile


def write_model(model, arpa):
    """Runs in the child: writes the model as ARPA, flushing C streams if the writer aborts."""
    import ctypes
    import signal

    from pocketsphinx.pocketsphinx import Decoder
    from sphinxbase.sphinxbase import LogMath, NGramModel

    libc = ctypes.CDLL(None)
    handler_type = ctypes.CFUNCTYPE(None, ctypes.c_int)
    flush = handler_type(lambda _signal: libc.fflush(None))
    libc.signal(signal.SIGABRT, flush)
    config = Decoder.default_config()
    config.set_string("-logfn", os.devnull)
    # The model keeps using the log table it was read with: it must outlive the model.
    log_math = LogMath()
    lm = NGramModel(config, log_math, model)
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


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        write_model(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    model, output = sys.argv[1], sys.argv[2]
    folder = os.path.dirname(os.path.abspath(output))
    with tempfile.TemporaryDirectory(dir=folder) as scratch:
        arpa = os.path.join(scratch, "model.arpa")
        child = subprocess.run([sys.executable, __file__, "--child", model, arpa],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        try:
            with open(arpa, encoding="utf-8", errors="strict") as f:
                section = unigram_section(f.read())
        except (OSError, ValueError, UnicodeDecodeError) as error:
            sys.stderr.write("lm_unigrams.py: %s: %s (writer exit status %d)\n%s" %
                             (model, error, child.returncode, child.stderr.decode(errors="replace")[-2000:]))
            return 1
        aside = output + ".part"
        with open(aside, "w", encoding="utf-8") as f:
            f.write(section)
        os.replace(aside, output)
    print("%s: %s" % (output, section.split("\n")[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
