/* Connections, the current connection, COMMIT and ROLLBACK, AUTOCOMMIT. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'disconnect before any connect', LITEDISCONNECT(), 0
call check 'status stem written', LITECA.INTCODE LITECA.SQLCODE, '0 0'
call check 'default before any connect', LITEDEFAULT(), ''
call check 'commit without environment', LITECOMMIT(), -22
call check 'no connections', LITECA.INTERRM, 'DABREL-22: no connections open.'
call check 'rollback without environment', LITEROLLBACK(), -22
call check 'default name without environment', LITEDEFAULT('a'), -22

/* Arguments this build does not use, in the order they are refused. */
call check 'user name', LITECONNECT('db1', 'someone', , 'f.db'), -99
call check 'user name text', LITECA.INTERRM, 'DABREL-99: username argument not used.'
call check 'password', LITECONNECT('db1', , 'secret', 'f.db', 'host'), -99
call check 'password text', LITECA.INTERRM, 'DABREL-99: password argument not used.'
call check 'host', LITECONNECT('db1', , , 'f.db', 'host'), -99
call check 'host text', LITECA.INTERRM, 'DABREL-99: host name argument not used.'
call check 'nothing registered', LITEDEFAULT(), ''
call check 'six arguments', Call40("LITECONNECT('a', , , 'f.db', , 'x')"), 'SYNTAX 40'
call check 'empty strings accepted', LITECONNECT('db1', '', '', 'f.db', ''), 0
call check 'file created', LITECOMMAND('create table t(a)'), 0
call check 'file exists', stream('f.db', 'c', 'query exists') \== '', 1
call check 'same name again', LITECONNECT(' DB1', , , 'g.db'), -20
call check 'same name text', LITECA.INTERRM, 'DABREL-20: connection already open with name "DB1".'

/* An engine that cannot open the file. */
call check 'unopenable file', LITECONNECT('bad', , , 'no/such/folder/x.db'), -1
call check 'engine message', LITECA.SQLERRM, 'unable to open database file'
call check 'engine error shape', LITECA.SQLCODE LITECA.SQLSTATE LITECA.NATIVECODE LITECA.INTCODE, '-1 ZZZZZ 14 -1'
call check 'database error text', LITECA.INTERRM, 'DABREL-1: Database Error'
call check 'current unchanged', LITEDEFAULT(), 'DB1'
call check 'bad not registered', LITEDISCONNECT('bad'), -21
call check 'not open text', LITECA.INTERRM, 'DABREL-21: connection "BAD" is not open.'

/* The default name, and names without regard to case. */
call check 'default name', LITECONNECT(), 0
call check 'default is current', LITEDEFAULT(), 'LITE'
call check 'default name twice', LITECONNECT(), -20
call check 'default name text', LITECA.INTERRM, 'DABREL-20: connection already open with name "LITE".'
call check 'mine', LITECONNECT('mine', , , 'f.db'), 0
call check 'upper case name', LITEDEFAULT('MINE'), 0
call check 'registered upper case', LITEDEFAULT(), 'MINE'
call check 'unknown default', LITEDEFAULT('nosuch'), -21
call check 'default too many', Call40("LITEDEFAULT('a', 'b')"), 'SYNTAX 40'

/* COMMIT and ROLLBACK are the engine's: without a transaction it refuses. */
call check 'commit no transaction', LITECOMMIT(), -1
call check 'commit message', LITECA.SQLERRM, 'cannot commit - no transaction is active'
call check 'rollback no transaction', LITEROLLBACK(), -1
call check 'rollback message', LITECA.SQLERRM, 'cannot rollback - no transaction is active'
call check 'begin', LITECOMMAND('begin'), 0
call check 'insert', LITECOMMAND('insert into t values(1)'), 0
call check 'rollback', LITEROLLBACK('ignored'), 0
call check 'cleared', LITECA.SQLCODE'['LITECA.SQLERRM']', '0[]'
call check 'rolled back', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 0'
call check 'begin again', LITECOMMAND('begin'), 0
call check 'insert again', LITECOMMAND('insert into t values(1)'), 0
call check 'commit ignores its argument', LITECOMMIT('anything'), 0
call check 'committed, seen by another connection', LITEDEFAULT('db1') LITECOMMAND('select count(*) as n from t') lite..n.1, '0 0 1'
call check 'commit two arguments', Call40("LITECOMMIT('a', 'b')"), 'SYNTAX 40'
call check 'rollback two arguments', Call40("LITEROLLBACK('a', 'b')"), 'SYNTAX 40'

/* Every successful connect turns AUTOCOMMIT off again. */
call check 'autocommit on', LITEVARIABLE('AUTOCOMMIT', 1), 0
call check 'failed connect keeps it', LITECONNECT('db1', , , 'f.db') LITEVARIABLE('AUTOCOMMIT'), '-20 1'
call check 'connect', LITECONNECT('third', , , 'f.db'), 0
call check 'autocommit off', LITEVARIABLE('AUTOCOMMIT'), 0

/* Disconnecting: the current one leaves none current; statements go too. */
call check 'disconnect two arguments', Call40("LITEDISCONNECT('a', 'b')"), 'SYNTAX 40'
call check 'disconnect lite', LITEDISCONNECT('lite'), 0
call check 'disconnect mine', LITEDISCONNECT('MINE'), 0
call check 'prepare on third', LITEPREPARE('s1', 'select a from t'), 0
call check 'disconnect current', LITEDISCONNECT(), 0
call check 'none current', LITEDEFAULT(), ''
call check 'disconnect none current', LITEDISCONNECT(), -25
call check 'no current text', LITECA.INTERRM, 'DABREL-25: no connection is current'
call check 'commit none current', LITECOMMIT(), -25
call check 'statement released', LITEFETCH('s1'), -24
call check 'released text', LITECA.INTERRM, 'DABREL-24: statement "S1" does not exist'
call check 'disconnect last', LITEDISCONNECT('db1'), 0
call check 'environment gone', LITEFETCH('s1'), -22
call check 'default a after all closed', LITEDEFAULT('a'), -22
call check 'disconnect without environment', LITEDISCONNECT('db1'), 0

/* A database name longer than 255 characters is opened under its full name. */
folder = 'd'copies('x', 200)
address system 'mkdir' folder
longName = folder'/'copies('y', 100)'.db'
call check 'long name', LITECONNECT('long', , , longName), 0
call check 'long name used', LITECOMMAND('create table t(a)'), 0
call check 'long file exists', stream(longName, 'c', 'query exists') \== '', 1
call check 'long name disconnect', LITEDISCONNECT(), 0
exit 0
