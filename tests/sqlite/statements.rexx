/* Named statements as only SQLite has them: the text compiled at PREPARE, a
   query fetched straight after it, failing steps, the description of a
   table, and statements that belong to the connection current when they
   were prepared (its errors, change counts and transaction), which keep
   their locks until they are finalized. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect a', LITECONNECT('a', , , 'a.db'), 0
call check 'create', LITECOMMAND('create table t(a integer, b text)'), 0
call check 'fill', LITECOMMAND('insert into t values(1, ''one''), (2, ''two''), (3, ''three'')'), 0

/* The text is compiled at PREPARE; a query is fetched straight after it,
   and PREPARE again starts it afresh. */
call check 'bad text', LITEPREPARE('bad', 'select nosuch from t'), -1
call check 'bad text message', LITECA.SQLERRM LITECA.SQLTEXT, 'no such column: nosuch select nosuch from t'
call check 'prepare batch', LITEPREPARE('s2', 'select a, b from t order by a'), 0
call check 'two', LITEFETCH('s2', 2) s2.a.1 s2.a.2 s2.a.0, '2 1 2 2'
call check 'prepare again rewinds', LITEPREPARE('s2', 'select a, b from t order by a'), 0
call check 'from the first row', LITEFETCH('s2', 2) s2.a.1 s2.a.0, '2 1 2'
call check 'all remaining', LITEPREPARE('s2', 'select a from t') LITEFETCH('s2', 0) s2.a.0, '0 3 3'
call check 'prepare reading again', LITEPREPARE('rd', 'select a from t order by a'), 0
call check 'reading', LITEFETCH('rd') rd.a, '1 1'

/* A step that fails: -1 with the engine's message, and the statement stops
   until it is opened again. */
call check 'step error', LITEPREPARE('ov', 'select abs(-9223372036854775807 - 1) as v') LITEFETCH('ov'), '0 -1'
call check 'step error message', LITECA.SQLERRM LITECA.SQLTEXT, 'integer overflow select abs(-9223372036854775807 - 1) as v'
call check 'gone after step error', LITEFETCH('ov'), -26
call check 'rowcount of a fetch', LITEPREPARE('s4', 'select a from t') LITEFETCH('s4') LITECA.ROWCOUNT, '0 1 1'
call check 'none counted by a failing fetch', LITEPREPARE('ov', 'select abs(-9223372036854775807 - 1) as v') LITEFETCH('ov') LITECA.ROWCOUNT, '0 -1 0'
call check 'a schema change re-prepares', LITEPREPARE('s5', 'select a from t order by a') LITECOMMAND('create table later(z)'), '0 0'
call check 'read after the change', LITEFETCH('s5') s5.a, '1 1'
call check 'batch step error', LITEPREPARE('ov', 'select abs(-9223372036854775807 - 1) as v') LITEFETCH('ov', 2), '0 -1'

/* Describe: the rows under the describe attributes; a bare table name. */
call check 'prepare table', LITEPREPARE('d', 'mytab'), 0
call check 'table text', LITECA.SQLTEXT, 'PRAGMA table_info(mytab);'
call check 'create mytab', LITECOMMAND('create table mytab(id INTEGER NOT NULL, name VARCHAR(20) default ''x'')'), 0
call check 'nullstringout', LITEVARIABLE('NULLSTRINGOUT', '<null>'), 0
call check 'prepare table again', LITEPREPARE('d', 'mytab'), 0
call check 'describe', LITEDESCRIBE('d'), 2
call check 'row 1', d.column.cid.1 d.column.name.1 d.column.type.1 d.column.notnull.1 d.column.dflt_value.1 d.column.pk.1, '0 id INTEGER 1 <null> 0'
call check 'row 2', d.column.cid.2 d.column.name.2 d.column.type.2 d.column.notnull.2 d.column.dflt_value.2, "1 name VARCHAR(20) 0 'x'"
call check 'counts', d.column.cid.0 d.column.name.0 d.column.type.0 d.column.notnull.0 d.column.dflt_value.0 d.column.pk.0, '2 2 2 2 2 2'
call check 'other stem', LITEPREPARE('d', 'mytab') LITEDESCRIBE('d', 'x') x.column.name.2, '0 2 name'
call check 'open a table description', LITEOPEN('d'), -13
call check 'then fetch', LITEFETCH('d'), -26
call check 'seven columns', LITEPREPARE('d7', 'select 1 as c1, 2, 3, 4, 5, 6, 7 as c7') LITEDESCRIBE('d7'), '0 7'
call check 'all seven', d7.column.name.1 d7.column.name.2 d7.column.cid.7 d7.column.name.7 d7.column.pk.0, 'c1 2 6 c7 7'
call check 'describe does not run', LITEPREPARE('ov', 'select abs(-9223372036854775807 - 1) as v') LITEDESCRIBE('ov'),
  ov.column.name.1 LITECA.SQLCODE, '0 1 v 0'
call check 'describe of a failed text', LITEPREPARE('nc', 'select nosuch from t') LITEDESCRIBE('nc'), '-1 -1'
call check 'its message', LITECA.SQLERRM, 'no such column: nosuch'
call check 'describe variable', LITEPREPARE('d', 'mytab') LITEDESCRIBE('d', 'bad stem'), '0 1'
call check 'describe count variable', LITEPREPARE('d', 'nosuchtable') LITEDESCRIBE('d', 'bad stem'), '0 -16'

/* A statement belongs to the connection that was current when it was
   prepared: names are shared across connections, and a statement's errors,
   change counts and AUTOCOMMIT's COMMIT are its own connection's. */
call check 'connect b', LITECONNECT('b', , , 'b.db'), 0
call check 'b table', LITECOMMAND('create table t(a integer, b text)'), 0
call check 'b rows', LITECOMMAND('insert into t values(10, ''ten''), (20, ''twenty'')') LITECA.ROWCOUNT, '0 2'
call check 'statements on a', LITEDEFAULT('a') LITEPREPARE('ua', 'update t set b = b'),
  LITEPREPARE('ova', 'select abs(-9223372036854775807 - 1) as v'),
  LITEPREPARE('rda', 'select a from t where a > ? order by a'), '0 0 0 0'
call check 'b current', LITEDEFAULT('b'), 0
call check 'changes of a', LITEEXECUTE('ua') LITECA.ROWCOUNT, '0 3'
call check 'step error of a', LITEFETCH('ova') LITECA.SQLERRM, '-1 integer overflow'
call check 'reading on a', LITEOPEN('rda', 'INT', 0) LITEFETCH('rda') rda.a, '0 1 1'
call check 'opened again on a', LITEOPEN('rda', 'INT', 1) LITEFETCH('rda') rda.a, '0 1 2'
call check 'describe on a', LITEDEFAULT('a') LITEPREPARE('dta', 'select id from mytab') LITEDEFAULT('b'),
  LITEDESCRIBE('dta') dta.column.type.1 dta.column.notnull.1, '0 0 0 1 INTEGER 1'
call check 'transaction on a', LITEDEFAULT('a') LITECOMMAND('begin') LITEDEFAULT('b'), '0 0 0'
call check 'autocommit', LITEVARIABLE('AUTOCOMMIT', 1), 0
call check 'runs on a', LITEEXECUTE('ua') LITECA.SQLCODE'['LITECA.SQLERRM']', '0 0[]'
call check 'autocommit off', LITEVARIABLE('AUTOCOMMIT', 0), 0
call check 'a keeps its transaction', LITEDEFAULT('a') LITECOMMIT(), '0 0'

/* Preparing over a name finalizes the statement it replaces: a statement left
   reading would keep its lock on the file. */
call check 'reader', LITECONNECT('l1', , , 'lock.db') LITECOMMAND('create table k(a)'), '0 0'
call check 'two rows', LITECOMMAND('insert into k values(1), (2)'), 0
call check 'writer', LITECONNECT('l2', , , 'lock.db'), 0
call check 'reading', LITEDEFAULT('l1') LITEPREPARE('held', 'select a from k') LITEFETCH('held'), '0 0 1'
call check 'writer blocked', LITEDEFAULT('l2') LITECOMMAND('insert into k values(3)') LITECA.SQLERRM, '0 -1 database is locked'
call check 'prepared over', LITEDEFAULT('l1') LITEPREPARE('held', 'select 1 as v'), '0 0'
call check 'writer goes on', LITEDEFAULT('l2') LITECOMMAND('insert into k values(3)'), '0 0'
call check 'lock connections closed', LITEDISCONNECT('l1') LITEDISCONNECT('l2'), '0 0'

/* One name across connections: preparing it on b releases a's. */
call check 'x on a', LITEDEFAULT('a') LITEPREPARE('x', 'select a from t order by a'), '0 0'
call check 'x on b', LITEDEFAULT('b') LITEPREPARE('x', 'select a from t order by a'),
  LITEPREPARE('ovb', 'select abs(-9223372036854775807 - 1) as v'), '0 0 0'
call check 'x reads b', LITEDEFAULT('a') LITEFETCH('x') x.a, '0 1 10'
call check 'fetch while none is current', LITEDISCONNECT('a') LITEDEFAULT() LITEFETCH('x') x.a, '0  1 20'
call check 'step error while none is current', LITEFETCH('ovb') LITECA.SQLERRM, '-1 integer overflow'
call check 'x on a again', LITECONNECT('a', , , 'a.db') LITEPREPARE('x', 'select a from t order by a'), '0 0'
call check 'b released its x', LITEDISCONNECT('b') LITEFETCH('x') x.a, '0 1 1'
call check 'last one', LITEDISCONNECT() LITEFETCH('x'), '0 -22'
exit 0
