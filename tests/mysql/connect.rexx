/* Connections: names, arguments, the current connection and what connecting resets. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TEST_HOST',,'ENVIRONMENT')
host6 = value('DABREL_TEST_HOST6',,'ENVIRONMENT')
port = value('MYSQL_TCP_PORT',,'ENVIRONMENT')
socket = value('MYSQL_UNIX_PORT',,'ENVIRONMENT')

call check 'disconnect before any connection', SQLDISCONNECT(), 0
call check 'commit without connections', SQLCOMMIT(), -22
call check 'default without connections', SQLDEFAULT(), ''

/* The default name; the client library's defaults for absent arguments
   (the socket of MYSQL_UNIX_PORT, the current system user) apply. */
rc = SQLCONNECT()
call check 'default name taken', SQLDEFAULT(), 'SQL'
call check 'second default name', SQLCONNECT(), -20
call check 'its message', SQLCA.INTERRM, 'DABREL-20: connection already open with name "SQL".'
call check 'drop default', SQLDISCONNECT('SQL'), 0

/* Four arguments: no host, so the socket; five: the host over TCP. */
call check 'autocommit on', SQLVARIABLE('AUTOCOMMIT', 1), 0
call check 'four arguments', SQLCONNECT('mine', user, password, db), 0
call check 'connect resets autocommit', SQLVARIABLE('AUTOCOMMIT'), 0
call check 'server autocommit off', SQLCOMMAND('a', 'select @@autocommit as v, current_user() as u, database() as d'), 0
call check 'session autocommit', a.v.1, 0
call check 'user over the socket', a.u.1, user'@localhost'
call check 'database selected', a.d.1, db
call check 'five arguments', SQLCONNECT(' other', user, password, db, host), 0
call check 'user over tcp', SQLCOMMAND('a', 'select current_user() as u') a.u.1, '0' user'@'host
call check 'new one is current', SQLDEFAULT(), 'OTHER'
call check 'dbmsname', SQLGETINFO(, 'DBMSNAME'), 'mySQL'
call SQLCOMMAND 'v', 'select version() as version'
call check 'dbmsversion', SQLGETINFO('mine', 'DBMSVERSION'), v.version.1
call check 'describecolumns', SQLGETINFO(, 'DESCRIBECOLUMNS'), 'NAME TYPE SIZE PRECISION SCALE NULLABLE PRIMARYKEY BLOB'
call check 'supportstransactions', SQLGETINFO(, 'SUPPORTSTRANSACTIONS'), 1

/* Names are case-insensitive and kept whole up to 255 characters: two that
   agree in all but their last are two connections, and a longer name is
   refused, never cut. */
call check 'select by name', SQLDEFAULT('MINE'), 0
call check 'current by name', SQLDEFAULT(), 'MINE'
long = copies('n', 254)
call check 'long name', SQLCONNECT(long'a', user, password, db), 0
call check 'kept whole', SQLDEFAULT(), translate(long'A')
call check 'another one', SQLCONNECT(long'b', user, password, db) SQLDEFAULT(), '0' translate(long'B')
call check 'too long', SQLCONNECT(long'ab', user, password, db) SQLCA.INTERRM,,
  '-6 DABREL-06: identifier is too long; max length is 255'
call check 'nothing of it registered', SQLDEFAULT(long'ab') SQLDEFAULT(), '-6' translate(long'B')
call check 'each found whole', SQLDISCONNECT(long'a') SQLDEFAULT(long'b') SQLDISCONNECT(), '0 0 0'
call check 'blanks are no name', SQLDISCONNECT('   ') SQLCA.INTERRM, '-51 DABREL-51: zero length identifier'
call check 'unknown name', SQLDEFAULT('nosuch'), -21
call check 'unknown message', SQLCA.INTERRM, 'DABREL-21: connection "NOSUCH" is not open.'
call check 'empty name means none', SQLDISCONNECT(''), -25
call check 'back to one', SQLDEFAULT('other'), 0
/* Statement and stem names too: two that agree in their first 30
   characters are two statements. */
call check 'january', SQLPREPARE('monthly_summary_statement_2024_jan', 'select 1 as month'), 0
call check 'february', SQLPREPARE('monthly_summary_statement_2024_feb', 'select 2 as month'), 0
call check 'january runs its own text', SQLOPEN('monthly_summary_statement_2024_jan'),
  SQLFETCH('monthly_summary_statement_2024_jan') monthly_summary_statement_2024_jan.month, '0 1 1'
call check 'stems whole', SQLCOMMAND(long'x', 'select 3 as n') value(translate(long'x')'.N.1'), '0 3'
call check 'stem too long', SQLCOMMAND(long'xy', 'select 4 as n') SQLCA.INTCODE, '-6 -6'
call check 'statement too long', SQLPREPARE(long'xy', 'select 5 as n') SQLOPEN(long'xy'), '-6 -6'
call check 'done with them', SQLDISPOSE('monthly_summary_statement_2024_jan'),
  SQLDISPOSE('monthly_summary_statement_2024_feb'), '0 0'

/* A wrong password: -1 with the server's message; nothing is registered. */
call check 'wrong password', SQLCONNECT('bad', user, 'wrong'password, db), -1
call check 'server message', left(SQLCA.SQLERRM, 24), 'Access denied for user '"'"
call check 'sqlcode', SQLCA.SQLCODE SQLCA.SQLSTATE SQLCA.NATIVECODE SQLCA.INTCODE, '-1 28000 1045 -1'
call check 'not registered', SQLDEFAULT('bad'), -21
call check 'current unchanged', SQLDEFAULT(), 'OTHER'

/* Where the server is: host:port and [address]:port over TCP (also for
   localhost, which alone means the socket), a path to the socket. The user
   the server sees tells the way taken. */
forms = host':'port'~'host'|localhost:'port'~127.0.0.1|'socket'~localhost|localhost~localhost'
if host6 \= '' then forms = forms'|['host6']:'port'~'host6'|['host6']~'host6
do while forms \= ''
  parse var forms where '~' seen '|' forms
  call check where, SQLCONNECT('at', user, password, db, where),
    SQLCOMMAND('w', 'select substring_index(current_user(), ''@'', -1) as h') w.h.1 SQLDISCONNECT('at'), '0 0' seen '0'
end
/* The port is the one given: nobody listens on port 1. */
call check 'port used', SQLCONNECT('at', user, password, db, host':1') SQLCA.NATIVECODE, '-1 2002'
/* Ports that are no port: refused before any connection is tried. */
bad = host':0|'host':65536|'host':|'host':x|'host': 80|'host':+80|[::1]:99999|[::1]:'
do while bad \= ''
  parse var bad where '|' bad
  parse var where '[' . ']' rest 1 head ':' tail
  given = tail; if rest \= '' then given = substr(rest, 2)
  call check 'bad port' where, SQLCONNECT('at', user, password, db, where),
    SQLCA.INTERRM, '-65 DABREL-65: port "'given'" in host "'where'" is not a number from 1 to 65535.'
end
call check 'nothing registered', SQLDEFAULT('at'), -21

/* A connection without a database: re-selecting the empty name is refused,
   and the connection is current all the same. */
call check 'no database', SQLCONNECT('nodb', user, password), 0
call check 'elsewhere', SQLDEFAULT('mine'), 0
call check 'select empty database', SQLDEFAULT('nodb'), -1
call check 'refusal message', SQLCA.SQLERRM <> '', 1
call check 'current after refusal', SQLDEFAULT(), 'NODB'
call check 'use a database', SQLCOMMAND('use' db), 0
call check 'disconnect by name', SQLDISCONNECT('nodb'), 0

/* Disconnecting the current connection leaves none current. */
call check 'current again', SQLDEFAULT('other'), 0
call check 'disconnect current', SQLDISCONNECT(), 0
call check 'none current', SQLDEFAULT(), ''
call check 'commit needs a current one', SQLCOMMIT(), -25
call check 'command needs a current one', SQLCOMMAND('select 1'), -25
call check 'disconnect none current', SQLDISCONNECT(), -25
call check 'close the last', SQLDISCONNECT('mine'), 0
call check 'registry gone', SQLDEFAULT('mine'), -22

/* Incorrect calls. */
call check 'six arguments', Call40("SQLCONNECT('a', 'b', 'c', 'd', 'e', 'f')"), 'SYNTAX 40'
call check 'disconnect two', Call40("SQLDISCONNECT('a', 'b')"), 'SYNTAX 40'
call check 'commit two', Call40("SQLCOMMIT('a', 'b')"), 'SYNTAX 40'
call check 'rollback two', Call40("SQLROLLBACK('a', 'b')"), 'SYNTAX 40'

/* The password never reaches a trace line: the call trace shows one given
   as ********, and one not given as "". */
call SQLVARIABLE 'DEBUGFILE', 'trace.txt'
call SQLVARIABLE 'DEBUG', 7
call check 'traced connect', SQLCONNECT('traced', user, password, db), 0
call check 'traced failure', SQLCONNECT('traced2', user, password'x', db), -1
call SQLVARIABLE 'DEBUG', 0
call SQLVARIABLE 'DEBUGFILE', 'stderr'
trace = charin('trace.txt', 1, chars('trace.txt'))
call stream 'trace.txt', 'c', 'close'
call check 'connect traced', pos('++ Call SQLCONNECT', trace) > 0, 1
call check 'password masked', countStr('++   3: "********"' || '0a'x, trace), 2
call check 'no password shown empty', pos('++   3: ""', trace), 0
call SQLVARIABLE 'DEBUGFILE', 'trace.txt'
call SQLVARIABLE 'DEBUG', 2
call check 'traced without password', SQLCONNECT('traced3', user, , db), -1
call SQLVARIABLE 'DEBUG', 0
call SQLVARIABLE 'DEBUGFILE', 'stderr'
call check 'absent password shown empty', pos('++   3: ""' || '0a'x, charin('trace.txt', 1, chars('trace.txt'))) > 0, 1
call check 'password absent', pos(password, trace), 0
call check 'commit ignores its argument', SQLCOMMIT('anything'), 0
call check 'rollback', SQLROLLBACK(), 0

/* A NUL byte in any argument is refused before the client library could cut
   the text at it (a host "127.0.0.1" NUL "x" reached 127.0.0.1). */
arguments = 'user password database host'
do i = 1 to words(arguments)
  a.1 = user; a.2 = password; a.3 = db; a.4 = host
  a.i = a.i || '00'x || 'tail'
  call check 'NUL in the' word(arguments, i), SQLCONNECT('z', a.1, a.2, a.3, a.4) SQLCA.INTERRM,,
    '-67 DABREL-67: the' word(arguments, i) 'argument holds a NUL byte'
  call check 'not connected' i, SQLDEFAULT('z'), -21
end

/* CHARSET: the character set new connections ask for, without SET NAMES; a
   host word charset= wins over it for its connection. */
charset = "select @@character_set_client as cl, @@character_set_connection as co, charset(?) as v"
call check 'no charset at first', SQLVARIABLE('CHARSET'), ''
call check 'charset', SQLVARIABLE('CHARSET', 'gbk') SQLVARIABLE('CHARSET'), '0 gbk'
call check 'connect with it', SQLCONNECT('g', user, password, db), 0
call check 'the session', SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1 s.co.1 s.v.1, '0 gbk gbk gbk'
call check 'open connections keep theirs', SQLVARIABLE('CHARSET', 'sjis') SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1,,
  '0 0 gbk'
call check 'the word wins', SQLCONNECT('w', user, password, db, 'host='host 'charset=big5'),
  SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1, '0 0 big5'
call check 'no such set', SQLVARIABLE('CHARSET', 'nosuch') SQLCONNECT('n', user, password, db) SQLCA.NATIVECODE,,
  '0 -1 2019'
call check 'too long a name', SQLVARIABLE('CHARSET', copies('x', 33)) SQLCA.INTERRM,,
  '-6 DABREL-06: identifier is too long; max length is 32'
call check 'back to the default', SQLVARIABLE('CHARSET', '') SQLCONNECT('d', user, password, db),
  SQLCOMMAND('s', charset, 'TEXT', 'x') s.cl.1, '0 0 0 utf8mb4'
call check 'done', SQLDISCONNECT('g') SQLDISCONNECT('w') SQLDISCONNECT('d'), '0 0 0'
exit 0
