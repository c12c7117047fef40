/* Immediate statements: stems, row limits, NULLs, values whole, errors with
   the server's SQLSTATE, several statements in one text, long names. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT(, user, password, db), 0
call check 'autocommit off', PGVARIABLE('AUTOCOMMIT'), 0
call check 'create', PGCOMMAND('create table t (a int, b varchar(10), c bytea)'), 0
call check 'insert', PGCOMMAND("insert into t values (1, 'x', '\x00410042'), (2, NULL, ''), (3, 'z', NULL)"), 0
call check 'insert count', PGCA.ROWCOUNT, 3

/* The default stem is the prefix with a period: PG..A.1. */
call check 'default stem', PGCOMMAND('select a, b from t order by a'), 0
call check 'default variables', PG..A.1 PG..B.1 PG..A.2 PG..A.0 PG..B.0 PGCA.ROWCOUNT, '1 x 2 3 3 3'
call check 'named stem', PGCOMMAND('r', 'select a from t where a > 1 order by a') r.a.0 r.a.1 r.a.2, '0 2 2 3'
drop PG..
call check 'empty stem is default', PGCOMMAND('', 'select a from t where a = 3') PG..A.1, '0 3'
call check 'a third argument is a bind value', PGCOMMAND('r', 'select 1', 'x') PGCA.INTCODE, '-62 -62'
call check 'no arguments', Call40("PGCOMMAND()"), 'SYNTAX 40'

/* No rows; ROWLIMIT; NULL against the empty string; bytea as its bytes. */
call check 'no rows', PGCOMMAND('e', 'select a, b from t where a > 9') e.a.0 e.b.0 PGCA.ROWCOUNT, '0 0 0 0'
call PGVARIABLE 'ROWLIMIT', 1
call check 'row limit', PGCOMMAND('l', 'select a from t order by a') l.a.0 l.a.1 PGCA.ROWCOUNT, '0 1 1 1'
call check 'beyond the limit', symbol('l.a.2'), 'LIT'
call PGVARIABLE 'ROWLIMIT', 0
call check 'null string', PGVARIABLE('NULLSTRINGOUT', '<null>'), 0
call check 'nulls', PGCOMMAND('n', 'select b, c from t order by a'), 0
call check 'null text', n.b.2 '['n.c.2']' n.c.3, '<null> [] <null>'
call check 'nul bytes', c2x(n.c.1), '00410042'
call check 'every byte', PGCOMMAND('v', "select decode(string_agg(lpad(to_hex(g), 2, '0'), ''), 'hex') as v",
  "from generate_series(0, 255) g") (v.v.1 == xrange('00'x, 'ff'x)), '0 1'
call check 'long value', PGCOMMAND('v', "select repeat('ab', 50000) as v") length(v.v.1), '0 100000'
call check 'utf-8 text', PGCOMMAND('v', "select 'C'||chr(244)||'te' as v") c2x(v.v.1), '0 43C3B47465'

/* Statements without result columns; several statements in one text give
   the rows of the last. */
call check 'update', PGCOMMAND('u', 'update t set a = a + 10') PGCA.ROWCOUNT, '0 3'
call check 'no variables', symbol('u.a.0'), 'LIT'
call check 'several', PGCOMMAND('m', 'update t set a = a - 10; select count(*) as n, min(a) as a from t') m.n.1 m.a.1,,
  '0 3 1'

/* Database errors: -1, the server's SQLSTATE and primary message, the text;
   NATIVECODE stays 0. */
call check 'error', PGCOMMAND('selec 1'), -1
call check 'error stem', PGCA.SQLCODE PGCA.SQLSTATE PGCA.NATIVECODE PGCA.INTCODE PGCA.INTERRM,,
  '-1 42601 0 -1 DABREL-1: Database Error'
call check 'error message', PGCA.SQLERRM, 'syntax error at or near "selec"'
call check 'error text', PGCA.SQLTEXT, 'selec 1'
call check 'rolled back', PGROLLBACK(), 0
call check 'after the error', PGCOMMAND('select 1 as one') PGCA.SQLCODE '['PGCA.SQLERRM']' PGCA.SQLTEXT,,
  '0 0 [] select 1 as one'
call check 'keyed table', PGCOMMAND('create table k (id int primary key, v varchar(5) not null)'),
  PGCOMMAND("insert into k values (1, 'a')") PGCOMMIT(), '0 0 0'
failures = "insert into k values (1, 'b')~23505" ||,
  "|insert into k values (2, null)~23502" ||,
  "|select * from nosuch~42P01" ||,
  "|insert into k values (3, 'toolong')~22001" ||,
  "|select 1/0~22012"
do while failures \= ''
  parse var failures text '~' expected '|' failures
  call check text, PGCOMMAND(text) PGCA.SQLCODE PGCA.NATIVECODE PGCA.SQLSTATE PGROLLBACK(), '-1 -1 0' expected 0
end
call check 'message of a key', PGCOMMAND("insert into k values (1, 'c')") PGCA.SQLERRM,,
  '-1 duplicate key value violates unique constraint "k_pkey"'
call check 'rollback', PGROLLBACK(), 0
call check 'NUL byte in a text', PGCOMMAND('select 1'||'00'x||'; drop table k') PGCA.SQLSTATE, '-1 22021'
call check 'table kept', PGCOMMAND('select count(*) as n from k') PG..N.1, '0 1'

/* COPY with the client's side is refused with its reason, and the connection
   takes the next statement: one statement or several, prepared or not. */
copies = 'copy k to stdout|copy k from stdin|select 1; copy k to stdout'
do while copies \= ''
  parse var copies text '|' copies
  call check text, PGCOMMAND(text) PGCA.SQLSTATE PGCA.SQLERRM,,
    '-1 0A000 COPY to or from the client is not supported; use a file on the server'
  call check text 'then', PGROLLBACK() PGCOMMAND('select count(*) as n from k') PG..N.1, '0 0 1'
end
call check 'prepared copy', PGPREPARE('cp', 'copy k to stdout') PGEXECUTE('cp') PGCA.SQLSTATE PGROLLBACK(),,
  '0 -1 0A000 0'
call check 'after the copies', PGCOMMAND('select 2 as two') PG..TWO.1, '0 2'
call check 'empty text', PGCOMMAND(' ') PGCA.ROWCOUNT, '0 0'

/* Long names: a stem of 63 with a column alias of 63 (the server's longest),
   a stem of 64 kept whole, and one of 256 refused; a result of 80 columns. */
stem = copies('s', 63)
alias = copies('c', 63)
call check 'long names', PGCOMMAND(stem, 'select 7 as' alias), 0
call check 'long variable', value(stem'.'alias'.1') value(stem'.'alias'.0'), '7 1'
call check 'names kept whole', PGCOMMAND(stem'x', 'select 8 as a') value(stem'X.A.1') symbol(stem'.A.1'), '0 8 LIT'
call check 'names too long', PGCOMMAND(copies('s', 256), 'select 9 as a') PGCA.INTCODE, '-6 -6'
list = 'select 1 as k1'
do i = 2 to 80; list = list',' i 'as k'i; end
call check 'eighty columns', PGCOMMAND('w', list), 0
call check 'every column', w.k1.1 w.k75.1 w.k76.1 w.k80.1 w.k80.0, '1 75 76 80 1'
call check 'done', PGDISCONNECT(), 0
exit 0
