/* LITECOMMAND as only SQLite has it: pragmas, the message of a failing step,
   AUTOCOMMIT and the script's own transaction. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'commands.db'), 0
call check 'create', LITECOMMAND('create table t(a integer, b text)'), 0
call check 'rows', LITECOMMAND("insert into t values(1, 'one'), (2, 'two'), (3, null)") LITECA.ROWCOUNT, '0 3'
call check 'pragma listing rows', LITECOMMAND('pragma table_info(t)') lite..name.1 lite..name.0, '0 a 2'
call check 'pragma setting', LITECOMMAND('pragma cache_size = 100'), 0
call check 'error at step of a query', LITECOMMAND('select abs(-9223372036854775807 - 1) as v'), -1
call check 'step error message', LITECA.SQLERRM, 'integer overflow'

/* AUTOCOMMIT: the engine commits every statement outside a transaction, and
   the script's own transaction is ended by the script alone. */
call check 'autocommit on', LITEVARIABLE('AUTOCOMMIT', 1), 0
call check 'update autocommitted', LITECOMMAND('update t set b = b'), 0
call check 'no commit without a transaction', LITECA.SQLCODE'['LITECA.SQLERRM']', '0[]'
call check 'with the statement text', LITECA.SQLTEXT, 'update t set b = b'
call check 'changes still counted', LITECA.ROWCOUNT, 3
call check 'not after a query', LITECOMMAND('select a from t') LITECA.SQLCODE, '0 0'
call check 'begin holds', LITECOMMAND('begin') LITECA.SQLCODE LITECOMMIT(), '0 0 0'
call check 'autocommit off', LITEVARIABLE('AUTOCOMMIT', 0), 0
call check 'begin again', LITECOMMAND('begin'), 0
call check 'insert without commit', LITECOMMAND('insert into t values(9, ''nine'')'), 0
call check 'autocommit on again', LITEVARIABLE('AUTOCOMMIT', 1), 0
call check 'insert commits nothing', LITECOMMAND('insert into t values(10, ''ten'')') LITECA.SQLCODE, '0 0'
call check 'both rows rolled back', LITEROLLBACK() LITECOMMAND('select count(*) as n from t where a > 8') lite..n.1,,
  '0 0 0'
exit 0
