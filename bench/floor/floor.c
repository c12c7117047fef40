/* The floor: the least any REXX SQL package on Regina can do for each workload.
 * An embedded interpreter runs a script that calls these functions; each one
 * does the engine's own work, one variable-pool set per delivered variable and
 * a status stem true in the caller's scope (every call ends by setting
 * FLOORCA.SQLCODE and FLOORCA.ROWCOUNT in one request) and nothing else: no
 * tracing, no registry, no argument checks.
 * A variable that the set creates is also fetched into a 1-byte buffer, which
 * keeps Regina's stem tables from being rebuilt over and over: a result row's
 * variables are new, so their fetch rides in the same request; any other
 * variable (a cursor's, a count) is set alone and fetched only when the set
 * answers that it created it. The database handle is opened without its mutex,
 * as one thread uses it.
 *
 *   floor SCRIPT [ARG]
 *
 * SQLite: FLOORCONNECT(file), FLOOREXEC(sql), FLOORQUERY(stem, sql),
 *         FLOORPREPARE(name, sql), FLOOREXECUTE(name, t1, v1, t2, v2, t3, v3),
 *         FLOORFETCH(name), FLOORTRIVIAL(x)
 * MySQL:  FLOORMYCONNECT(user, password, database, host), FLOORMYEXEC(sql),
 *         FLOORMYQUERY(stem, sql), FLOORMYOPEN(name, sql), FLOORMYFETCH(name)
 * PostgreSQL: FLOORPGCONNECT(user, password, database, host), FLOORPGEXEC(sql),
 *         FLOORPGQUERY(stem, sql), FLOORPGOPEN(name, sql), FLOORPGFETCH(name)
 * Statements are kept in one slot per name's first letter; the workloads use few. */
#define INCL_REXXSAA
#include <rexxsaa.h>

#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_COLUMNS 64
#define NAME_SIZE 512

static sqlite3 *db;
static sqlite3_stmt *statements[256];
static MYSQL *my;
static MYSQL_RES *results[256];

/* "STEM.COLUMN." for each column, upper case, made once per result. */
struct names {
  int count;
  size_t length[MAX_COLUMNS];
  char text[MAX_COLUMNS][NAME_SIZE];
};
static struct names cursorNames[256];

static void make_prefix(char *out, size_t *length, const char *stem, size_t stemLength, const char *column) {
  size_t n = 0;
  for (size_t i = 0; i < stemLength; ++i) out[n++] = stem[i] >= 'a' && stem[i] <= 'z' ? stem[i] - 32 : stem[i];
  out[n++] = '.';
  for (const char *c = column; *c; ++c) out[n++] = *c >= 'a' && *c <= 'z' ? *c - 32 : *c;
  out[n++] = '.';
  *length = n;
}

static size_t put_number(char *out, unsigned long value) {
  char digits[24];
  size_t n = 0, length = 0;
  do digits[n++] = (char)('0' + value % 10); while ((value /= 10) != 0);
  while (n) out[length++] = digits[--n];
  return length;
}

static void set_variable(const char *name, size_t nameLength, const char *value, size_t valueLength, int isNew) {
  char probe[1];
  SHVBLOCK blocks[2];
  memset(blocks, 0, sizeof blocks);
  blocks[0].shvnext = isNew ? &blocks[1] : NULL;
  blocks[0].shvcode = RXSHV_SET;
  blocks[0].shvname.strptr = (char *)name;
  blocks[0].shvname.strlength = blocks[0].shvnamelen = nameLength;
  blocks[0].shvvalue.strptr = (char *)value;
  blocks[0].shvvalue.strlength = blocks[0].shvvaluelen = valueLength;
  blocks[1].shvcode = RXSHV_FETCH;
  blocks[1].shvname = blocks[0].shvname;
  blocks[1].shvnamelen = nameLength;
  blocks[1].shvvalue.strptr = probe;
  blocks[1].shvvalue.strlength = blocks[1].shvvaluelen = 1;
  RexxVariablePool(blocks);
  if (!isNew && blocks[0].shvret == RXSHV_NEWV) RexxVariablePool(&blocks[1]);
}

/* "STEM.COLUMN.0" of each column set to the number of rows. */
static void set_counts(const struct names *names, unsigned long rows) {
  char name[NAME_SIZE + 24], count[24];
  size_t countLength = put_number(count, rows);
  for (int i = 0; i < names->count; ++i) {
    memcpy(name, names->text[i], names->length[i]);
    name[names->length[i]] = '0';
    set_variable(name, names->length[i] + 1, count, countLength, 0);
  }
}

/* The ROWCOUNT of the call being served. */
static unsigned long callRows;

/* Every call ends by writing FLOORCA.SQLCODE and FLOORCA.ROWCOUNT in the
   caller's scope, in one chained request: the least a package can do whose
   status stem is true wherever the script reads it (in a procedure that does
   not expose the stem, after a DROP of it). */
static void write_status(int failed) {
  static char codeName[] = "FLOORCA.SQLCODE", countName[] = "FLOORCA.ROWCOUNT";
  char count[24];
  SHVBLOCK blocks[2];
  memset(blocks, 0, sizeof blocks);
  blocks[0].shvnext = &blocks[1];
  blocks[0].shvcode = blocks[1].shvcode = RXSHV_SET;
  blocks[0].shvname.strptr = codeName;
  blocks[0].shvname.strlength = blocks[0].shvnamelen = sizeof codeName - 1;
  blocks[0].shvvalue.strptr = failed ? "-1" : "0";
  blocks[0].shvvalue.strlength = blocks[0].shvvaluelen = failed ? 2 : 1;
  blocks[1].shvname.strptr = countName;
  blocks[1].shvname.strlength = blocks[1].shvnamelen = sizeof countName - 1;
  blocks[1].shvvalue.strptr = count;
  blocks[1].shvvalue.strlength = blocks[1].shvvaluelen = put_number(count, callRows);
  RexxVariablePool(blocks);
  callRows = 0;
}

static APIRET answer(PRXSTRING result, const char *text) {
  result->strlength = strlen(text);
  memcpy(result->strptr, text, result->strlength);
  write_status(text[0] == '-');
  return 0;
}

static char *c_string(const RXSTRING *arg) {
  char *s = malloc(arg->strlength + 1);
  memcpy(s, arg->strptr, arg->strlength);
  s[arg->strlength] = '\0';
  return s;
}

static unsigned char slot(const RXSTRING *arg) { return (unsigned char)(arg->strlength ? arg->strptr[0] : 0); }

static APIRET APIENTRY FloorConnect(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  char *file = c_string(&argv[0]);
  int rc = sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL);
  free(file);
  return answer(result, rc ? "-1" : "0");
}

static APIRET APIENTRY FloorExec(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  char *sql = c_string(&argv[0]);
  int rc = sqlite3_exec(db, sql, NULL, NULL, NULL);
  free(sql);
  return answer(result, rc ? "-1" : "0");
}

/* Delivers every row of a query into STEM.COLUMN.n and the counts into STEM.COLUMN.0. */
static APIRET APIENTRY FloorQuery(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  static struct names names;
  sqlite3_stmt *stmt;
  if (sqlite3_prepare_v2(db, argv[1].strptr, (int)argv[1].strlength, &stmt, NULL)) return answer(result, "-1");
  names.count = sqlite3_column_count(stmt);
  for (int i = 0; i < names.count; ++i)
    make_prefix(names.text[i], &names.length[i], argv[0].strptr, argv[0].strlength, sqlite3_column_name(stmt, i));
  unsigned long row = 0;
  char name[NAME_SIZE + 24];
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++row;
    for (int i = 0; i < names.count; ++i) {
      memcpy(name, names.text[i], names.length[i]);
      size_t length = names.length[i] + put_number(name + names.length[i], row);
      const char *value = (const char *)sqlite3_column_text(stmt, i);
      set_variable(name, length, value ? value : "", (size_t)sqlite3_column_bytes(stmt, i), 1);
    }
  }
  set_counts(&names, row);
  sqlite3_finalize(stmt);
  callRows = row;
  return answer(result, "0");
}

static APIRET APIENTRY FloorPrepare(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  sqlite3_stmt **stmt = &statements[slot(&argv[0])];
  sqlite3_finalize(*stmt);
  if (sqlite3_prepare_v2(db, argv[1].strptr, (int)argv[1].strlength, stmt, NULL)) return answer(result, "-1");
  struct names *names = &cursorNames[slot(&argv[0])];
  names->count = sqlite3_column_count(*stmt);
  for (int i = 0; i < names->count; ++i) {
    make_prefix(names->text[i], &names->length[i], argv[0].strptr, argv[0].strlength, sqlite3_column_name(*stmt, i));
    --names->length[i]; /* single-row fetches set NAME.COLUMN */
  }
  return answer(result, "0");
}

/* Binds the values of (type, value) pairs by position, runs and resets. */
static APIRET APIENTRY FloorExecute(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)q;
  sqlite3_stmt *stmt = statements[slot(&argv[0])];
  for (ULONG i = 2, p = 1; i < argc; i += 2, ++p)
    sqlite3_bind_text(stmt, (int)p, argv[i].strptr, (int)argv[i].strlength, SQLITE_STATIC);
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  callRows = (unsigned long)sqlite3_changes(db);
  return answer(result, rc == SQLITE_DONE ? "0" : "-1");
}

static APIRET APIENTRY FloorFetch(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  sqlite3_stmt *stmt = statements[slot(&argv[0])];
  if (sqlite3_step(stmt) != SQLITE_ROW) return answer(result, "0");
  struct names *names = &cursorNames[slot(&argv[0])];
  for (int i = 0; i < names->count; ++i) {
    const char *value = (const char *)sqlite3_column_text(stmt, i);
    set_variable(names->text[i], names->length[i], value ? value : "", (size_t)sqlite3_column_bytes(stmt, i), 0);
  }
  callRows = 1;
  return answer(result, "1");
}

static APIRET APIENTRY FloorTrivial(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)argv; (void)q;
  return answer(result, "0");
}

static APIRET APIENTRY FloorMyConnect(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)q;
  char *args[4] = {NULL, NULL, NULL, NULL};
  for (ULONG i = 0; i < argc && i < 4; ++i)
    if (argv[i].strptr && argv[i].strlength) args[i] = c_string(&argv[i]);
  my = mysql_init(NULL);
  MYSQL *ok = mysql_real_connect(my, args[3], args[0], args[1], args[2], 0, NULL, 0);
  for (int i = 0; i < 4; ++i) free(args[i]);
  return answer(result, ok ? "0" : "-1");
}

static APIRET APIENTRY FloorMyExec(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  if (mysql_real_query(my, argv[0].strptr, argv[0].strlength)) return answer(result, "-1");
  MYSQL_RES *res = mysql_store_result(my);
  if (res) mysql_free_result(res);
  return answer(result, "0");
}

static APIRET APIENTRY FloorMyQuery(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  static struct names names;
  if (mysql_real_query(my, argv[1].strptr, argv[1].strlength)) return answer(result, "-1");
  MYSQL_RES *res = mysql_store_result(my);
  if (!res) return answer(result, "-1");
  names.count = (int)mysql_num_fields(res);
  MYSQL_FIELD *fields = mysql_fetch_fields(res);
  for (int i = 0; i < names.count; ++i)
    make_prefix(names.text[i], &names.length[i], argv[0].strptr, argv[0].strlength, fields[i].name);
  unsigned long row = 0;
  char name[NAME_SIZE + 24];
  MYSQL_ROW values;
  while ((values = mysql_fetch_row(res)) != NULL) {
    unsigned long *lengths = mysql_fetch_lengths(res);
    ++row;
    for (int i = 0; i < names.count; ++i) {
      memcpy(name, names.text[i], names.length[i]);
      size_t length = names.length[i] + put_number(name + names.length[i], row);
      set_variable(name, length, values[i] ? values[i] : "", values[i] ? lengths[i] : 0, 1);
    }
  }
  set_counts(&names, row);
  mysql_free_result(res);
  callRows = row;
  return answer(result, "0");
}

static APIRET APIENTRY FloorMyOpen(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  MYSQL_RES **res = &results[slot(&argv[0])];
  if (*res) mysql_free_result(*res);
  /* The rows stream from the server as they are fetched, as dabrel's cursors do. */
  if (mysql_real_query(my, argv[1].strptr, argv[1].strlength) || !(*res = mysql_use_result(my)))
    return answer(result, "-1");
  struct names *names = &cursorNames[slot(&argv[0])];
  names->count = (int)mysql_num_fields(*res);
  MYSQL_FIELD *fields = mysql_fetch_fields(*res);
  for (int i = 0; i < names->count; ++i) {
    make_prefix(names->text[i], &names->length[i], argv[0].strptr, argv[0].strlength, fields[i].name);
    --names->length[i];
  }
  return answer(result, "0");
}

static APIRET APIENTRY FloorMyFetch(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  MYSQL_RES *res = results[slot(&argv[0])];
  MYSQL_ROW values = res ? mysql_fetch_row(res) : NULL;
  if (!values) return answer(result, "0");
  unsigned long *lengths = mysql_fetch_lengths(res);
  struct names *names = &cursorNames[slot(&argv[0])];
  for (int i = 0; i < names->count; ++i)
    set_variable(names->text[i], names->length[i], values[i] ? values[i] : "", values[i] ? lengths[i] : 0, 0);
  callRows = 1;
  return answer(result, "1");
}

/* PostgreSQL: the rows of FLOORPGQUERY come from one PQexec; FLOORPGOPEN
   declares a server cursor (WITH HOLD, as pelmar's) and FLOORPGFETCH brings
   its rows PG_BATCH at a time. */
#define PG_BATCH 1000
static PGconn *pg;
static struct {
  PGresult *rows;
  int next;
  int ended;
  char fetch[64];
} pgCursors[256];

static APIRET APIENTRY FloorPgConnect(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)q;
  char *args[4] = {NULL, NULL, NULL, NULL};
  for (ULONG i = 0; i < argc && i < 4; ++i)
    if (argv[i].strptr && argv[i].strlength) args[i] = c_string(&argv[i]);
  const char *keywords[] = {"user", "password", "dbname", "host", "client_encoding", NULL};
  const char *values[] = {args[0], args[1], args[2], args[3], "UTF8", NULL};
  pg = PQconnectdbParams(keywords, values, 0);
  for (int i = 0; i < 4; ++i) free(args[i]);
  return answer(result, PQstatus(pg) == CONNECTION_OK ? "0" : "-1");
}

static APIRET APIENTRY FloorPgExec(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  char *text = c_string(&argv[0]);
  PGresult *res = PQexec(pg, text);
  free(text);
  ExecStatusType status = PQresultStatus(res);
  PQclear(res);
  return answer(result, status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "0" : "-1");
}

static APIRET APIENTRY FloorPgQuery(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  static struct names names;
  char *text = c_string(&argv[1]);
  PGresult *res = PQexecParams(pg, text, 0, NULL, NULL, NULL, NULL, 0);
  free(text);
  if (PQresultStatus(res) != PGRES_TUPLES_OK) {
    PQclear(res);
    return answer(result, "-1");
  }
  names.count = PQnfields(res);
  for (int i = 0; i < names.count; ++i)
    make_prefix(names.text[i], &names.length[i], argv[0].strptr, argv[0].strlength, PQfname(res, i));
  char name[NAME_SIZE + 24];
  int rows = PQntuples(res);
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < names.count; ++i) {
      memcpy(name, names.text[i], names.length[i]);
      size_t length = names.length[i] + put_number(name + names.length[i], (unsigned long)r + 1);
      set_variable(name, length, PQgetvalue(res, r, i), (size_t)PQgetlength(res, r, i), 1);
    }
  }
  set_counts(&names, (unsigned long)rows);
  PQclear(res);
  callRows = (unsigned long)rows;
  return answer(result, "0");
}

static int pg_batch(int s) {
  PQclear(pgCursors[s].rows);
  pgCursors[s].rows = PQexec(pg, pgCursors[s].fetch);
  pgCursors[s].next = 0;
  if (PQresultStatus(pgCursors[s].rows) != PGRES_TUPLES_OK) return -1;
  if (PQntuples(pgCursors[s].rows) < PG_BATCH) pgCursors[s].ended = 1;
  return 0;
}

static APIRET APIENTRY FloorPgOpen(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  int s = slot(&argv[0]);
  char *text = c_string(&argv[1]);
  size_t size = strlen(text) + 80;
  char *declare = malloc(size);
  snprintf(declare, size, "DECLARE floor_%d NO SCROLL CURSOR WITH HOLD FOR %s", s, text);
  PGresult *res = PQexecParams(pg, declare, 0, NULL, NULL, NULL, NULL, 0);
  free(declare);
  free(text);
  ExecStatusType status = PQresultStatus(res);
  PQclear(res);
  if (status != PGRES_COMMAND_OK) return answer(result, "-1");
  snprintf(pgCursors[s].fetch, sizeof pgCursors[s].fetch, "FETCH %d FROM floor_%d", PG_BATCH, s);
  pgCursors[s].ended = 0;
  if (pg_batch(s) != 0) return answer(result, "-1");
  struct names *names = &cursorNames[s];
  names->count = PQnfields(pgCursors[s].rows);
  for (int i = 0; i < names->count; ++i) {
    make_prefix(names->text[i], &names->length[i], argv[0].strptr, argv[0].strlength, PQfname(pgCursors[s].rows, i));
    --names->length[i];
  }
  return answer(result, "0");
}

static APIRET APIENTRY FloorPgFetch(PCSZ n, ULONG argc, PRXSTRING argv, PCSZ q, PRXSTRING result) {
  (void)n; (void)argc; (void)q;
  int s = slot(&argv[0]);
  if (!pgCursors[s].rows) return answer(result, "0");
  if (pgCursors[s].next >= PQntuples(pgCursors[s].rows)) {
    if (pgCursors[s].ended || pg_batch(s) != 0 || PQntuples(pgCursors[s].rows) == 0) return answer(result, "0");
  }
  PGresult *res = pgCursors[s].rows;
  int r = pgCursors[s].next++;
  struct names *names = &cursorNames[s];
  for (int i = 0; i < names->count; ++i)
    set_variable(names->text[i], names->length[i], PQgetvalue(res, r, i), (size_t)PQgetlength(res, r, i), 0);
  callRows = 1;
  return answer(result, "1");
}

int main(int argc, char *argv[]) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s script [argument]\n", argv[0]);
    return 2;
  }
  static const struct {
    const char *name;
    RexxFunctionHandler *handler;
  } functions[] = {
      {"FLOORCONNECT", FloorConnect}, {"FLOOREXEC", FloorExec},       {"FLOORQUERY", FloorQuery},
      {"FLOORPREPARE", FloorPrepare}, {"FLOOREXECUTE", FloorExecute}, {"FLOORFETCH", FloorFetch},
      {"FLOORTRIVIAL", FloorTrivial}, {"FLOORMYCONNECT", FloorMyConnect}, {"FLOORMYEXEC", FloorMyExec},
      {"FLOORMYQUERY", FloorMyQuery}, {"FLOORMYOPEN", FloorMyOpen},   {"FLOORMYFETCH", FloorMyFetch},
      {"FLOORPGCONNECT", FloorPgConnect}, {"FLOORPGEXEC", FloorPgExec}, {"FLOORPGQUERY", FloorPgQuery},
      {"FLOORPGOPEN", FloorPgOpen},   {"FLOORPGFETCH", FloorPgFetch},
  };
  for (size_t i = 0; i < sizeof functions / sizeof functions[0]; ++i)
    RexxRegisterFunctionExe(functions[i].name, functions[i].handler);
  RXSTRING arg = {argc > 2 ? strlen(argv[2]) : 0, argc > 2 ? argv[2] : NULL};
  SHORT rc = 0;
  char buffer[256];
  RXSTRING result = {sizeof buffer, buffer};
  APIRET started = RexxStart(argc > 2 ? 1 : 0, argc > 2 ? &arg : NULL, argv[1], NULL, "SYSTEM", RXCOMMAND, NULL, &rc,
                             &result);
  for (int i = 0; i < 256; ++i) {
    if (statements[i]) sqlite3_finalize(statements[i]);
    if (results[i]) mysql_free_result(results[i]);
  }
  if (db) sqlite3_close(db);
  if (my) mysql_close(my);
  for (int i = 0; i < 256; ++i) PQclear(pgCursors[i].rows);
  if (pg) PQfinish(pg);
  return (long)started < 0 ? (int)(long)started : rc;
}
