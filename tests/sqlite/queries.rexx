/* What counts as a query (any statement that returns rows), texts of several
   statements, AUTOCOMMIT without a transaction, and the description of a
   query's columns. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'queries.db'), 0
call check 'create', LITECOMMAND('create table t(id integer primary key, name text not null, qty integer default 0)'), 0

/* Statements that return rows deliver them, whatever their first word. A
   change with RETURNING is made once and reported as a success. */
texts = 'with x(v) as (select 5) select v from x|values(5)|/* a comment */ select 5 as v|',
  || '-- a line comment' || '0a'x || 'select 5 as v|pragma user_version'
do while texts \== ''
  parse var texts text '|' texts
  call check 'rows of' text, LITECOMMAND('r', text) LITECA.ROWCOUNT LITECA.SQLCODE, '0 1 0'
end
call check 'values delivered', LITECOMMAND('r', 'values(1, 2), (3, 4)') r.column1.2 r.column2.0, '0 3 2'
call check 'explain', LITECOMMAND('r', 'explain select 1') (r.opcode.0 > 1), '0 1'
call check 'insert returning', LITECOMMAND('r', "insert into t(name) values('a'), ('b') returning id, name"),
  r.id.1 r.name.2 r.id.0 LITECA.ROWCOUNT LITECA.SQLCODE, '0 1 b 2 2 0'
call check 'inserted once', Count(), 2
call check 'update returning', LITECOMMAND('r', "update t set qty = qty + 1 returning qty") r.qty.0 r.qty.1, '0 2 1'
call check 'delete returning', LITECOMMAND('r', "delete from t where id = 2 returning name") r.name.1, '0 b'
call check 'deleted once', Count(), 1
call check 'rowlimit 1', LITEVARIABLE('ROWLIMIT', 1), 0
call check 'returning beyond the limit', LITECOMMAND('r', "insert into t(name) values('c'), ('d') returning name"),
  r.name.0 LITECA.ROWCOUNT, '0 1 1'
call check 'all rows changed', Count(), 3
call check 'rowlimit off', LITEVARIABLE('ROWLIMIT', 0), 0

/* Named statements: OPEN accepts them, EXECUTE runs them to their end. */
call check 'open returning', LITEPREPARE('ins', "insert into t(name) values(?) returning id, name"),
  LITEOPEN('ins', 'TEXT', 'e'), '0 0'
call check 'not yet made', Count(), 3
call check 'fetch makes it', LITEFETCH('ins') ins.name LITEFETCH('ins') Count(), '1 e 0 4'
call check 'execute returning', LITEEXECUTE('ins', 'TEXT', 'f') LITECA.ROWCOUNT LITECA.SQLCODE Count(), '0 1 0 5'
call check 'execute again', LITEEXECUTE('ins', 'TEXT', 'g') Count(), '0 6'
call check 'open with', LITEPREPARE('w', 'with x(v) as (values(1), (2)) select v from x') LITEOPEN('w'),
  LITEFETCH('w', 0) w.v.2, '0 0 2 2'
call check 'execute a query', LITEEXECUTE('w') LITECA.ROWCOUNT, '0 2'
call check 'open pragma', LITEPREPARE('pg', 'pragma table_info(t)') LITEOPEN('pg') LITEFETCH('pg') pg.name, '0 0 1 id'
call check 'one word still a table', LITEPREPARE('d', 't') LITEDESCRIBE('d') d.column.name.2, '0 3 name'
call check 'and no query', LITEOPEN('d'), -13

/* Every statement of a text runs, up to the first that fails. */
call check 'several', LITECOMMAND("insert into t(name) values('h'); insert into t(name) values('i');",
  "update t set qty = 7 where name in ('h', 'i')") LITECA.ROWCOUNT Count(), '0 2 8'
call check 'stops at the failure', LITECOMMAND("insert into t(name) values('j'); insert into t(name) values(null);",
  "insert into t(name) values('k')"), -1
call check 'its message', LITECA.SQLERRM, 'NOT NULL constraint failed: t.name'
call check 'its text', LITECA.SQLTEXT, 'insert into t(name) values(null);'
call check 'the first ran, the last not', Count() Count("name = 'k'"), '9 0'
call check 'text that cannot be prepared', LITECOMMAND("insert into t(name) values('l'); selec 1; select 2"), -1
call check 'its own text', LITECA.SQLTEXT LITECA.SQLERRM, 'selec 1; near "selec": syntax error'
call check 'one statement keeps its text', LITECOMMAND('  selec 1;  ') '['LITECA.SQLTEXT']', '-1 [  selec 1;  ]'
drop r.
call check 'the last rows', LITECOMMAND('r', 'select 1 as a, 2 as b union all select 3, 4; select 5 as b'),
  r.b.1 r.b.0 LITECA.ROWCOUNT symbol('R.A.1') symbol('R.A.0') symbol('R.B.2'), '0 5 1 1 LIT LIT LIT'
call check 'rows then a change', LITECOMMAND('r', "select 9 as a; update t set qty = 1 where name in ('a', 'c')"),
  r.a.1 LITECA.ROWCOUNT, '0 9 1'
call check 'values go to the first', LITECOMMAND(, 'insert into t(name) values(?); insert into t(name) values(?)',,
  'TEXT', 'm'), -61
call check 'the second is refused', LITECA.INTERRM,,
  'DABREL-61: statement 2 of the text has placemarkers; bind values go to the first statement only:',
  'insert into t(name) values(?)'
call check 'before anything ran', Count("name = 'm'"), 0
call check 'blanks and comments between', LITECOMMAND('r', 'select 1 as a; ; /* x */ ; select 2 as a; -- end'),
  r.a.1, '0 2'

/* AUTOCOMMIT: outside a transaction the engine commits each statement; the
   script's own transaction stays open until the script ends it. */
call check 'autocommit on', LITEVARIABLE('AUTOCOMMIT', 1), 0
call check 'no transaction', LITECOMMAND("update t set qty = 2 where name = 'a'") LITECA.SQLCODE'['LITECA.SQLERRM']', '0 0[]'
call check 'execute, no transaction', LITEPREPARE('up', 'update t set qty = ?') LITEEXECUTE('up', 'INTEGER', 3),
  LITECA.SQLCODE'['LITECA.SQLERRM']', '0 0 0[]'
call check 'inside one', InTransaction("insert into t(name) values('n')") LITECA.SQLCODE, '0 0'
call check 'still open', LITEROLLBACK() Count("name = 'n'"), '0 0'
call check 'returning too', InTransaction("insert into t(name) values('o') returning id") LITEROLLBACK(), '0 0'
call check 'a query too', InTransaction('select 1 as a') LITECOMMIT(), '0 0'
call check 'autocommit off', LITEVARIABLE('AUTOCOMMIT', 0), 0

/* LITEDESCRIBE of a query describes its columns without running it. */
text = "create table k(a integer not null default 3, b text default 'x', primary key(a, b));",
  "create view v as select id, name from t; insert into k values(1, 'y')"
call check 'more tables', LITECOMMAND(text), 0
call check 'nullstringout', LITEVARIABLE('NULLSTRINGOUT', '<null>'), 0
query = "select t.id, t.name as who, t.qty, k.b, k.a, 1 + 1 as two, t.rowid as r, v.name from t, k, v limit 2"
call check 'describe', LITEPREPARE('q', query) LITEDESCRIBE('q'), '0 8'
cols = ''
do c = 1 to q.column.name.0
  cols = cols'|'q.column.cid.c q.column.name.c q.column.type.c q.column.notnull.c q.column.dflt_value.c q.column.pk.c
end
call check 'columns', substr(cols, 2), '0 id INTEGER 0 <null> 1|1 who TEXT 1 <null> 0|2 qty INTEGER 0 0 0|' ||,
  "3 b TEXT 0 'x' 2|4 a INTEGER 1 3 1|5 two  0  0|6 r INTEGER 0 <null> 1|7 name TEXT 1 <null> 0"
call check 'counts', q.column.cid.0 q.column.type.0 q.column.pk.0, '8 8 8'
call check 'a cursor described', LITEOPEN('q') LITEFETCH('q') LITEDESCRIBE('q', 'x') LITEFETCH('q') LITEFETCH('q'), '0 1 8 1 0'
call check 'nothing run', LITEPREPARE('ins', "insert into t(name) values('never') returning id") LITEDESCRIBE('ins'),
  ins.column.name.1 Count("name = 'never'"), '0 1 id 0'
call check 'no result columns', LITEPREPARE('del', 'delete from t') LITEDESCRIBE('del') del.column.name.0 (Count() > 0),,
  '0 0 0 1'
exit 0

/* Runs the statement in a transaction that AUTOCOMMIT did not open. */
InTransaction: procedure expose LITECA.
  call LITEVARIABLE 'AUTOCOMMIT', 0
  call LITECOMMAND 'begin'
  call LITEVARIABLE 'AUTOCOMMIT', 1
  return LITECOMMAND('ts', arg(1))

/* The number of rows of t, of those that meet the condition when given. */
Count: procedure expose LITECA.
  where = ''
  if arg(1) \== '' then where = 'where' arg(1)
  if LITECOMMAND('cnt', 'select count(*) as n from t' where) \== 0 then return 'failed:' LITECA.SQLERRM
  return cnt.n.1
