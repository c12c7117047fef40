/* The reference for bench/mysql-bench.sh: the same query through the client
 * library in a plain C loop, storing the result and reading every value of
 * every row with its length. */
#include <mysql.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The monotonic clock has no meaningful zero, so only the difference of two calls is of use;
   setting the system time does not disturb it. */
static double Seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  long rows = argc > 1 ? strtol(argv[1], NULL, 10) : 100000;
  MYSQL* handle = mysql_init(NULL);
  if (!handle || !mysql_real_connect(handle, NULL, getenv("DABREL_TEST_USER"), getenv("DABREL_TEST_PASSWORD"),
                                     getenv("DABREL_TEST_DATABASE"), 0, NULL, 0)) {
    fprintf(stderr, "connect: %s\n", handle ? mysql_error(handle) : "out of memory");
    return 1;
  }
  char query[200];
  /* The seq_1_to_N tables come from MariaDB's Sequence engine, which generates the rows, so no
     table has to be filled first. */
  snprintf(query, sizeof query,
           "select seq as id, seq * 2 as twice, concat('row ', seq) as name, seq / 4 as quarter from seq_1_to_%ld",
           rows);

  /* Taken after connecting, so the connection's cost stays out of the rate. */
  double start = Seconds();
  if (mysql_real_query(handle, query, strlen(query)) != 0) {
    fprintf(stderr, "query: %s\n", mysql_error(handle));
    return 1;
  }
  /* Brings the whole result into client memory, so a NULL row in the loop below means the end, not
     a lost connection. */
  MYSQL_RES* result = mysql_store_result(handle);
  if (!result) {
    fprintf(stderr, "store: %s\n", mysql_error(handle));
    return 1;
  }
  unsigned columns = mysql_num_fields(result);
  unsigned long bytes = 0;
  long count = 0;
  for (MYSQL_ROW row; (row = mysql_fetch_row(result)) != NULL; ++count) {
    unsigned long* lengths = mysql_fetch_lengths(result);
    /* Adding length and first byte makes the loop touch each non-NULL value: "row 1" adds 5 + 114
       = 119. */
    for (unsigned i = 0; i < columns; ++i)
      if (row[i]) bytes += lengths[i] + (unsigned char)row[i][0];
  }
  double elapsed = Seconds() - start;
  mysql_free_result(result);
  mysql_close(handle);
  if (count != rows) {
    fprintf(stderr, "got %ld rows\n", count);
    return 1;
  }
  printf("  C loop (query, store, fetch): %.0f rows/s (%.3fs, checksum %lu)\n", count / (elapsed > 0 ? elapsed : 1e-6),
         elapsed, bytes);
  return 0;
}
