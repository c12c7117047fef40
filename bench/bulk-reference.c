/* The floor of a load into SQLite: a C loop of one prepared insert per row
 * in one transaction, the rows' values held in memory as native numbers and
 * strings (the same rows as the REXX load's stems). Prints the seconds the
 * load took, from BEGIN to COMMIT.
 *
 *   bulk-reference FILE ROWS [prep]     prep: make the rows, load nothing */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char *argv[]) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s file rows [prep]\n", argv[0]);
    return 2;
  }
  long n = atol(argv[2]);
  int prep = argc > 3 && strcmp(argv[3], "prep") == 0;
  char (*names)[24] = malloc((size_t)n * sizeof *names);
  char (*notes)[40] = malloc((size_t)n * sizeof *notes);
  double *prices = malloc((size_t)n * sizeof *prices);
  for (long i = 1; i <= n; ++i) {
    snprintf(names[i - 1], sizeof names[0], "name %ld", i);
    snprintf(notes[i - 1], sizeof notes[0], "a note about row %ld", i);
    prices[i - 1] = (double)(i % 100000) / 100;
  }
  if (prep) return 0;
  remove(argv[1]);
  sqlite3 *db;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
  sqlite3_exec(db, "create table t(id integer, name text, price numeric, note text)", 0, 0, 0);
  double start = now();
  sqlite3_stmt *insert;
  sqlite3_exec(db, "begin", 0, 0, 0);
  sqlite3_prepare_v2(db, "insert into t values(?, ?, ?, ?)", -1, &insert, 0);
  for (long i = 1; i <= n; ++i) {
    sqlite3_bind_int64(insert, 1, i);
    sqlite3_bind_text(insert, 2, names[i - 1], -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 3, prices[i - 1]);
    if (i % 5 == 0)
      sqlite3_bind_null(insert, 4);
    else
      sqlite3_bind_text(insert, 4, notes[i - 1], -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return 1;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (sqlite3_exec(db, "commit", 0, 0, 0) != SQLITE_OK) return 1;
  printf("%.6f\n", now() - start);
  sqlite3_close(db);
  free(names);
  free(notes);
  free(prices);
  return 0;
}
