/* LITECOMMAND: stems, ROWLIMIT, NULLSTRINGOUT, AUTOCOMMIT and its failures. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'no arguments', Call40('LITECOMMAND()'), 'SYNTAX 40'
call check 'no connection', LITECOMMAND('select 1 as a'), -25
call check 'no connection text', LITECA.INTERRM, 'DABREL-25: no connection is current'
call check 'connect', LITECONNECT('c', , , 'commands.db'), 0
call check 'create', LITECOMMAND('create table t(a integer, b text)'), 0
call check 'insert 1', LITECOMMAND('insert into t values(1, ''one'')'), 0
call check 'one change', LITECA.ROWCOUNT, 1
call check 'insert 2', LITECOMMAND("insert into t values(2, 'two')"), 0

/* The default stem is LITE. followed by the column: two periods in a row. */
call check 'default stem', LITECOMMAND('select a, b from t order by a'), 0
call check 'default variables', lite..a.1 lite..b.1 lite..a.2 lite..b.2, '1 one 2 two'
call check 'default counts', lite..a.0 lite..b.0 LITECA.ROWCOUNT, '2 2 2'
call check 'text saved', LITECA.SQLTEXT, 'select a, b from t order by a'
call check 'stem r', LITECOMMAND('r', 'select b from t where a = 2'), 0
call check 'stem r variables', r.b.1 r.b.0 symbol('R.B.2'), 'two 1 LIT'
call check 'empty stem is the default', LITECOMMAND('', 'select a * 10 as ten from t'), 0
call check 'default ten', lite..ten.1 lite..ten.2 lite..ten.0, '10 20 2'
call check 'lower case stem', LITECOMMAND(' low', 'select a from t'), 0
call check 'folded', low.a.0, 2
call check 'no rows', LITECOMMAND('z', 'select a, b from t where a > 5'), 0
call check 'no rows counts', z.a.0 z.b.0 LITECA.ROWCOUNT symbol('Z.A.1'), '0 0 0 LIT'
call check 'column names as the engine gives them', LITECOMMAND('q', 'select a as "Mixed_Case" from t limit 1'), 0
call check 'column folded', q.mixed_case.1, 1

/* ROWLIMIT: rows beyond it stay unread. */
call check 'third row', LITECOMMAND('insert into t values(3, null)'), 0
call check 'rowlimit 1', LITEVARIABLE('ROWLIMIT', 1), 0
call check 'limited', LITECOMMAND('lim', 'select a from t order by a'), 0
call check 'one row', lim.a.1 lim.a.0 LITECA.ROWCOUNT symbol('LIM.A.2'), '1 1 1 LIT'
call check 'rowlimit 2', LITEVARIABLE('ROWLIMIT', 2), 0
call check 'two rows', LITECOMMAND('lim2', 'select a from t order by a') lim2.a.0 symbol('LIM2.A.3'), '0 2 LIT'
call check 'rowlimit off', LITEVARIABLE('ROWLIMIT', 0), 0
call check 'all rows', LITECOMMAND('all', 'select a from t') all.a.0, '0 3'

/* NULL out: the NULLSTRINGOUT text; an empty string stays empty. */
call check 'null default', LITECOMMAND('nul', "select null as n, '' as e"), 0
call check 'null as empty', nul.n.1'|'nul.e.1, '|'
call check 'nullstringout', LITEVARIABLE('NULLSTRINGOUT', '<null>'), 0
call check 'null text', LITECOMMAND('nul', "select null as n, '' as e") nul.n.1'|'nul.e.1, '0 <null>|'
call check 'null from a table', LITECOMMAND('nul', 'select b from t where a = 3') nul.b.1, '0 <null>'
call check 'nullstringout back', LITEVARIABLE('NULLSTRINGOUT', ''), 0

/* Statements that are not queries. */
call check 'update three rows', LITECOMMAND('update t set b = b'), 0
call check 'three changes', LITECA.ROWCOUNT, 3
call check 'update nothing', LITECOMMAND('update t set b = b where a > 9') LITECA.ROWCOUNT, '0 0'
call check 'three statements', LITECOMMAND("delete from t where a = 3; insert into t values(5, 'five'); delete from t where a = 5"), 0
call check 'all ran', LITECA.ROWCOUNT LITECOMMAND('select count(*) as n from t') lite..n.1, '1 0 2'
call check 'empty text', LITECOMMAND(''), 0
call check 'empty text with stem', LITECOMMAND('r', ''), 0
call check 'comment only', LITECOMMAND('-- nothing'), 0
call check 'pragma listing rows', LITECOMMAND('pragma table_info(t)') lite..name.1 lite..name.0, '0 a 2'
call check 'pragma setting', LITECOMMAND('pragma cache_size = 100'), 0
call check 'syntax error', LITECOMMAND('selec a from t'), -1
call check 'syntax error message', LITECA.SQLERRM, 'near "selec": syntax error'
call check 'syntax error text', LITECA.SQLTEXT, 'selec a from t'
call check 'syntax error shape', LITECA.SQLCODE LITECA.SQLSTATE LITECA.INTCODE, '-1 ZZZZZ -1'
call check 'constraint', LITECOMMAND('create table u(k integer primary key)') LITECOMMAND('insert into u values(1)'), '0 0'
call check 'duplicate key', LITECOMMAND('insert into u values(1)'), -1
call check 'duplicate key message', LITECA.SQLERRM, 'UNIQUE constraint failed: u.k'
call check 'error at step of a query', LITECOMMAND('select abs(-9223372036854775807 - 1) as v'), -1
call check 'step error message', LITECA.SQLERRM, 'integer overflow'
call check 'success clears', LITECOMMAND('select 1 as v') LITECA.SQLCODE'['LITECA.SQLERRM']', '0 0[]'

/* The engine's extended error code tells one failure from another; SQLCODE
   stays -1 and a success sets NATIVECODE back to 0. */
call check 'keyed table', LITECOMMAND('create table w(k integer primary key, u unique, n not null)'),
  LITECOMMAND("insert into w values(1, 'a', 'x')"), '0 0'
failures = "selec 1~1|insert into w values(1, 'b', 'x')~1555|insert into w values(2, 'a', 'x')~2067" ||,
  "|insert into w values(3, 'c', null)~1299|select abs(-9223372036854775807 - 1)~1|select * from nosuch~1"
do while failures \= ''
  parse var failures text '~' expected '|' failures
  call check text, LITECOMMAND(text) LITECA.SQLCODE LITECA.NATIVECODE LITECA.SQLSTATE, '-1 -1' expected 'ZZZZZ'
end
call check 'named statement', LITEPREPARE('dup', "insert into w values(4, 'a', 'y')") LITEEXECUTE('dup'),
  LITECA.NATIVECODE, '0 -1 2067'
call check 'success clears the code', LITECOMMAND('select 1 as v') LITECA.NATIVECODE, '0 0'

/* Variables that cannot be set. */
call check 'row variable', LITECOMMAND('bad stem', 'select 1 as v'), -16
call check 'row variable text', LITECA.INTERRM, 'DABREL-16: unable to set REXX variable'
call check 'cleared', LITECOMMAND('select 1 as v') LITECA.INTCODE, '0 0'
call check 'count variable only', LITECOMMAND('bad stem', 'select 1 as v where 0'), -16
call check 'count variable reports nothing', LITECA.INTCODE'['LITECA.INTERRM']', '0[]'

/* Bind values with LITECOMMAND: the arguments after the text. */
call check 'single value is odd', LITECOMMAND('s', 'insert into t values(?, ?)', 'x'), -62
call check 'odd text', LITECA.INTERRM, 'DABREL-62: bind values must be paired'
call check 'too few values', LITECOMMAND('s', 'insert into t values(?, ?)', 'TEXT', 'x'), -61
call check 'too few text', LITECA.INTERRM, 'DABREL-61: 1 bind variables passed. 2 expected.'
call check 'too many values', LITECOMMAND('s', 'select ? as v', 'TEXT', 'x', 'INT', 5), -61
call check 'too many text', LITECA.INTERRM, 'DABREL-61: 2 bind variables passed. 1 expected.'
call check 'nothing inserted', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 2'
call check 'no values binds no NULLs', LITECOMMAND('s', 'insert into t values(?, ?)'), -61
call check 'no values text', LITECA.INTERRM, 'DABREL-61: 0 bind variables passed. 2 expected.'
call check 'no row of nulls', LITECOMMAND('select count(*) as n from t where a is null and b is null') lite..n.1, '0 0'
call check 'values', LITECOMMAND('s', 'insert into t values(?, ?)', 'INT', 7, 'TEXT', 'seven'), 0
call check 'values stored', LITECOMMAND('select b from t where a = 7') lite..b.1, '0 seven'
call check 'values again, the same count', LITECOMMAND('s', 'insert into t values(?, ?)', 'INT', 8, 'TEXT', 'eight'), 0
call check 'a new text starts from no values', LITECOMMAND('s', 'delete from t where a = ?', 'INT', 8), 0
call check 'deleted', LITECA.ROWCOUNT, 1
call check 'query with a value', LITECOMMAND('sel', 'select b from t where a = ?', 'INT', 7) sel.b.1, '0 seven'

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
