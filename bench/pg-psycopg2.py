#!/usr/bin/env python3
"""Python's psycopg2 beside pelmar on the bench's workloads: the median
wall-clock milliseconds of a whole run (start, connect, query), as perf.sh
times the REXX programs.

  pg-psycopg2.py fetch|cursor ROWS

fetch: one query whose rows are all read into a list; cursor: a server
cursor (a named cursor, 1,000 rows a batch, as pelmar's) read row by row.
Every value is touched, as the REXX scripts set a variable for each."""
import os
import sys

import psycopg2


def main():
    kind, rows = sys.argv[1], int(sys.argv[2])
    connection = psycopg2.connect(user=os.environ["PELMAR_TEST_USER"], password=os.environ["PELMAR_TEST_PASSWORD"],
                                  dbname=os.environ["PELMAR_TEST_DATABASE"])
    query = "select a, b, c, d from t limit %d" % rows
    seen = 0
    if kind == "fetch":
        cursor = connection.cursor()
        cursor.execute(query)
        for row in cursor.fetchall():
            seen += len(row)
    else:
        cursor = connection.cursor(name="bench", withhold=True)
        cursor.itersize = 1000
        cursor.execute(query)
        for row in cursor:
            seen += len(row)
    cursor.close()
    connection.close()
    if seen != 4 * rows:
        sys.exit("read %d values" % seen)


if __name__ == "__main__":
    main()
