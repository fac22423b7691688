#!/usr/bin/env python3
"""Cuts the sentences of the Chinese corpus sets into words with jieba over our word list.

  zh_segment.py [--new-words] <jieba package folder> <word list> <corpus folder> <part>...

For each part ("dev", "test", "count") reads <corpus folder>/<part>.txt (one sentence a line) and writes
<corpus folder>/<part>.words: the same sentences, their words separated by tabs. The word list is
jieba's own format, "word count [tag]" a line (the build gives it jieba's words in Traditional
Chinese); jieba's hidden Markov model of unknown words is left off, so that every word of two or
more characters is one of the list. With --new-words the model is on, so that runs of characters
the list does not hold come out as words of their own (for the text the data is counted from).
The prefix cache jieba keeps goes into the corpus folder.
Each output is written aside and renamed; errors go to stderr with exit status 1.
"""
import logging
import os
import sys


def fail(message):
    sys.stderr.write("zh_segment.py: %s\n" % message)
    sys.exit(1)


def main(argv):
    new_words = bool(argv) and argv[0] == "--new-words"
    if new_words:
        argv = argv[1:]
    if len(argv) < 4:
        fail("usage: zh_segment.py [--new-words] <jieba package folder> <word list> "
             "<corpus folder> <part>...")
    jieba_folder, word_list, corpus_folder, parts = argv[0], argv[1], argv[2], argv[3:]
    sys.path.insert(0, jieba_folder)
    try:
        import jieba
    except ImportError as error:
        fail("cannot import jieba from %s: %s" % (jieba_folder, error))
    jieba.setLogLevel(logging.WARNING)
    if not os.path.isfile(word_list):
        fail("cannot read the word list %s" % word_list)
    tokenizer = jieba.Tokenizer(dictionary=word_list)
    tokenizer.tmp_dir = corpus_folder
    try:
        tokenizer.initialize()
    except Exception as error:  # jieba reports a bad line as ValueError, others as they come
        fail("cannot load the word list %s: %s" % (word_list, error))
    for part in parts:
        source = os.path.join(corpus_folder, part + ".txt")
        target = os.path.join(corpus_folder, part + ".words")
        try:
            with open(source, encoding="utf-8") as text:
                sentences = text.read().splitlines()
        except (OSError, UnicodeDecodeError) as error:
            fail("cannot read %s: %s" % (source, error))
        lines = ["\t".join(tokenizer.cut(sentence, HMM=new_words)) + "\n" for sentence in sentences]
        aside = target + ".part"
        try:
            with open(aside, "w", encoding="utf-8", newline="\n") as out:
                out.writelines(lines)
            os.replace(aside, target)
        except OSError as error:
            fail("cannot write %s: %s" % (target, error))
        print("%s: %d sentences" % (os.path.basename(target), len(sentences)))


if __name__ == "__main__":
    main(sys.argv[1:])
