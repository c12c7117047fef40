/* Connections as sorvik makes them: the arguments this build does not use,
   a file the engine cannot open, files made and named, COMMIT and ROLLBACK
   refused by the engine without a transaction, a long file name. */
options NOEXT_COMMANDS_AS_FUNCS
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

/* COMMIT and ROLLBACK are the engine's: without a transaction it refuses. */
call check 'commit no transaction', LITECOMMIT(), -1
call check 'commit message', LITECA.SQLERRM, 'cannot commit - no transaction is active'
call check 'rollback no transaction', LITEROLLBACK(), -1
call check 'rollback message', LITECA.SQLERRM, 'cannot rollback - no transaction is active'
call check 'disconnect', LITEDISCONNECT('db1'), 0

/* A database name longer than 255 characters is opened under its full name. */
folder = 'd'copies('x', 200)
address system 'mkdir' folder
longName = folder'/'copies('y', 100)'.db'
call check 'long name', LITECONNECT('long', , , longName), 0
call check 'long name used', LITECOMMAND('create table t(a)'), 0
call check 'long file exists', stream(longName, 'c', 'query exists') \== '', 1
call check 'long name disconnect', LITEDISCONNECT(), 0
exit 0
