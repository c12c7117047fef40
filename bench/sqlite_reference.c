/* The benchmark's work done by a plain C loop over the SQLite API:
     sqlite_reference ROWS DATABASE
   inserts ROWS rows with three bound values in one transaction, reads them
   back as text the way a query into a stem does, and once more one step at a
   time as single-row fetches do; prints rows per second for each. */
#include <sqlite3.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Check(sqlite3* db, int rc, int expected, const char* what) {
  if (rc != expected) {
    fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    exit(1);
  }
}

static void Report(const char* what, long rows, double seconds) {
  printf("  %-44s %8ld rows %8.3f s %12.0f rows/s\n", what, rows, seconds, (double)rows / seconds);
}

/* Reads every row's four columns as text with their lengths; the bytes seen. */
static size_t ReadAll(sqlite3* db, long* rows) {
  sqlite3_stmt* query = NULL;
  Check(db, sqlite3_prepare_v2(db, "select k, i, r, t from b", -1, &query, NULL), SQLITE_OK, "prepare select");
  size_t bytes = 0;
  *rows = 0;
  int rc;
  while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
    for (int c = 0; c < 4; ++c) {
      const unsigned char* text = sqlite3_column_text(query, c);
      int length = sqlite3_column_bytes(query, c);
      if (text) bytes += (size_t)length + text[0];
    }
    ++*rows;
  }
  Check(db, rc, SQLITE_DONE, "step select");
  sqlite3_finalize(query);
  return bytes;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s ROWS DATABASE\n", argv[0]);
    return 2;
  }
  long count = atol(argv[1]);
  sqlite3* db = NULL;
  Check(db, sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL), SQLITE_OK,
        "open");
  Check(db, sqlite3_exec(db, "create table b(k integer primary key, i integer, r real, t text)", NULL, NULL, NULL),
        SQLITE_OK, "create");

  double start = Now();
  sqlite3_stmt* insert = NULL;
  Check(db, sqlite3_prepare_v2(db, "insert into b(i, r, t) values(?, ?, ?)", -1, &insert, NULL), SQLITE_OK,
        "prepare insert");
  Check(db, sqlite3_exec(db, "begin", NULL, NULL, NULL), SQLITE_OK, "begin");
  char values[3][32];
  for (long n = 1; n <= count; ++n) {
    int lengths[3] = {snprintf(values[0], sizeof values[0], "%ld", n),
                      snprintf(values[1], sizeof values[1], "%ld.25", n),
                      snprintf(values[2], sizeof values[2], "row %ld", n)};
    for (int v = 0; v < 3; ++v)
      Check(db, sqlite3_bind_text(insert, v + 1, values[v], lengths[v], SQLITE_TRANSIENT), SQLITE_OK, "bind");
    Check(db, sqlite3_step(insert), SQLITE_DONE, "insert");
    sqlite3_reset(insert);
  }
  Check(db, sqlite3_exec(db, "commit", NULL, NULL, NULL), SQLITE_OK, "commit");
  sqlite3_finalize(insert);
  Report("inserts, 3 bound values, one transaction", count, Now() - start);

  long rows = 0;
  start = Now();
  size_t bytes = ReadAll(db, &rows);
  Report("query, 4 columns as text", rows, Now() - start);
  start = Now();
  bytes += ReadAll(db, &rows);
  Report("single-row steps, 4 columns as text", rows, Now() - start);

  sqlite3_close(db);
  return bytes == 0;
}
