#!/usr/bin/env python3
"""Python's loads of the bulk bench's rows, for bench/bulk.sh: the seconds
the load took (from the rows held in lists to the commit), printed alone.

  bulk-peers.py KIND ROWS [prep] [FILE]

KIND: sqlite (the sqlite3 module's executemany into FILE), copy (psycopg2's
copy_from of the rows written as COPY text), values (psycopg2's
execute_values), executemany (MySQLdb's executemany). prep: make the rows,
load nothing."""
import io
import os
import sys
import time


def rows(n):
    return [(i, "name %d" % i, "%d.%02d" % (i % 100000 // 100, i % 100), None if i % 5 == 0 else "a note about row %d" % i)
            for i in range(1, n + 1)]


def main():
    kind, n = sys.argv[1], int(sys.argv[2])
    prep = len(sys.argv) > 3 and sys.argv[3] == "prep"
    data = rows(n)
    if prep:
        return
    if kind == "sqlite":
        import sqlite3
        path = sys.argv[4]
        if os.path.exists(path):
            os.remove(path)
        connection = sqlite3.connect(path)
        connection.execute("create table t(id integer, name text, price numeric, note text)")
        start = time.perf_counter()
        connection.executemany("insert into t values (?, ?, ?, ?)", data)
        connection.commit()
    elif kind in ("copy", "values"):
        import psycopg2
        from psycopg2.extras import execute_values
        connection = psycopg2.connect(user=os.environ["PELMAR_TEST_USER"], password=os.environ["PELMAR_TEST_PASSWORD"],
                                      dbname=os.environ["PELMAR_TEST_DATABASE"])
        cursor = connection.cursor()
        cursor.execute("truncate t")
        connection.commit()
        start = time.perf_counter()
        if kind == "copy":
            text = "".join("%d\t%s\t%s\t%s\n" % (r[0], r[1], r[2], "\\N" if r[3] is None else r[3]) for r in data)
            cursor.copy_from(io.StringIO(text), "t")
        else:
            execute_values(cursor, "insert into t values %s", data)
        connection.commit()
    else:
        import MySQLdb
        connection = MySQLdb.connect(user=os.environ["DABREL_TEST_USER"], passwd=os.environ["DABREL_TEST_PASSWORD"],
                                     db=os.environ["DABREL_TEST_DATABASE"], unix_socket=os.environ["MYSQL_UNIX_PORT"])
        cursor = connection.cursor()
        cursor.execute("truncate t")
        start = time.perf_counter()
        cursor.executemany("insert into t values (%s, %s, %s, %s)", data)
        connection.commit()
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
