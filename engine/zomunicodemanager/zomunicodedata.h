/*
 * ZOMUnicodeData: the case and class tables of "ZOMUnicodeData.bin", as the loader hands them to
 * the Unicode module (zomunicodemanager/zomunicode.h) through the system context.
 *
 * The file holds 18 tables one after the other, each a little-endian u16 entry count N >= 1 and
 * N entries of u16 units: pairs (first, second), triples (first, second, third) or single range
 * boundaries. The record keeps, for each table in table order, its last index (N - 1), then the
 * 18 table pointers. A table is an array of N entries of kZOMUnicodeUnitsPerEntry units.
 *
 * Ordering, which every binary search relies on (ZOMUnicode_IsTableOrdered checks it):
 * - a pair or triple table ascends strictly by the unit it is searched by; the two tables
 *   searched by both units (kZOMUnicodeTwoWay, kZOMUnicodeUpperTitle) ascend in both;
 * - a range table lists strictly ascending boundaries b0, b1, ... forming [b0, b1), [b2, b3), ...;
 * - in the paired-character table every entry's first unit is below its second, the entries
 *   ascend by first unit and no unit of one entry lies between the two units of another.
 */
#ifndef ZOMUNICODEMANAGER_ZOMUNICODEDATA_H
#define ZOMUNICODEMANAGER_ZOMUNICODEDATA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The tables in file order, named by what their searches give (see zomunicode.h). */
typedef enum ZOMUnicodeTable {
  kZOMUnicodeLowerUpper = 0,  /* pairs: lower letter, its upper (= title) form */
  kZOMUnicodeUpperTitleLower, /* pairs: letter both upper and title case, its lower form */
  kZOMUnicodeTwoWay,          /* pairs: lower form by first; upper/title form by second */
  kZOMUnicodeUpperLower,      /* pairs: upper letter, its lower form */
  kZOMUnicodeLowerTitle,      /* pairs: lower letter, its title form */
  kZOMUnicodeTitleLower,      /* pairs: title letter, its lower form */
  kZOMUnicodeUpperTitle,      /* pairs: upper letter and its title form, searched both ways */
  kZOMUnicodeLowerUpperForm,  /* triples: lower letter, upper form of one or two units */
  kZOMUnicodeLowerTitleForm,  /* triples: lower letter, title form of one or two units */
  kZOMUnicodeLetters,         /* ranges */
  kZOMUnicodeDigits,          /* ranges */
  kZOMUnicodePunctuation,     /* ranges */
  kZOMUnicodeTable12,         /* ranges: ZOMUnicode_InTable12 */
  kZOMUnicodeSpaces,          /* ranges */
  kZOMUnicodeControls,        /* ranges */
  kZOMUnicodePairs,           /* pairs: paired characters */
  kZOMUnicodeGreekUpper,      /* pairs: upper-case forms with language 3 */
  kZOMUnicodeGreekCompare,    /* pairs: comparison forms with language 3 */
  kZOMUnicodeTableCount
} ZOMUnicodeTable;

typedef struct ZOMUnicodeData {
  uint64_t lastIndex[kZOMUnicodeTableCount]; /* entry count - 1 */
  uint16_t* tables[kZOMUnicodeTableCount];   /* none until loaded */
} ZOMUnicodeData;

/* Units in one entry of a table: 2 for pairs, 3 for triples, 1 for ranges; 0 for an unknown
   table. */
uint32_t ZOMUnicode_UnitsPerEntry(uint32_t table);

/* 1 when count >= 1 and the entries keep the table's ordering rule, else 0 (also for an
   unknown table or null entries). What the searches need to stay inside the table and find
   what it holds. */
int32_t ZOMUnicode_IsTableOrdered(uint32_t table, const uint16_t* entries, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif /* ZOMUNICODEMANAGER_ZOMUNICODEDATA_H */
