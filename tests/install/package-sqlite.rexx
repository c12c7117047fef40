/* Loads the SQLite package (when run by plain regina), uses it, unloads it. */
options NOEXT_COMMANDS_AS_FUNCS
call RxFuncAdd 'LITELoadFuncs', 'sorvik', 'LITELoadFuncs'
say 'load' LITELoadFuncs()
say 'connect' LITECONNECT('c', , , 'package.db')
say 'create' LITECOMMAND('create table t(a integer primary key, b text)')
say 'insert' LITECOMMAND('s', 'insert into t(b) values(?)', 'TEXT', 'one') LITECA.ROWCOUNT
say 'prepare' LITEPREPARE('add', 'insert into t(b) values(?)') LITEEXECUTE('add', 'TEXT', 'two')
say 'insert id' LITEGETINSERTID()
say 'query' LITECOMMAND('r', 'select a, b from t order by a') r.a.0 r.b.1 r.b.2
say 'cursor' LITEPREPARE('q', 'select b from t order by a desc') LITEOPEN('q') LITEFETCH('q') q.b
say 'error' LITECOMMAND('select nosuch from t') LITECA.SQLCODE LITECA.SQLERRM
say 'setting' LITEVARIABLE('ROWLIMIT', 1) LITECOMMAND('r', 'select b from t') r.b.0
say 'unload' LITEDROPFUNCS('UNLOAD')
signal on syntax
call LITEVARIABLE 'VERSION'
say 'still there'
exit 1
syntax:
say 'afterwards' rc
exit 0
