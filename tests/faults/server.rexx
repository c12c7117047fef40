/* A server that cannot be reached, and one that dies while statements are
   open and comes back: each failure is -1 with the client library's message,
   the rows already held on the client still arrive, nothing crashes, and the
   script goes on with a new connection once the server is back. Run by the
   server builds, each with a server of its own (server.rexx.server), which
   the script kills and restarts twice: between statements, with rows held
   and a transaction open, and while a cursor's rows come. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
server = word('DABREL PELMAR', 1 + (backend = 'pg'))
user = value(server'_TEST_USER',,'ENVIRONMENT')
password = value(server'_TEST_PASSWORD',,'ENVIRONMENT')
db = value(server'_TEST_DATABASE',,'ENVIRONMENT')
host = value(server'_TEST_HOST',,'ENVIRONMENT')
control = '"'value(server'_TEST_SERVER_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value(server'_TEST_SERVER_DIR',,'ENVIRONMENT')'"'
/* The rows 1 to n: MariaDB's sequence tables, PostgreSQL's generate_series. */
select
  when backend = 'mysql' then do
    numbers = 'select seq as n from seq_1_to_'
    rowsOf = 'select seq as n, concat(''r'', seq) as s from seq_1_to_'
    padded = 'select seq as n, repeat(''p'', 200) as pad from seq_1_to_'
    slowRows = 'select seq as n, sleep(if(seq = 15001, 20, 0)) as s from seq_1_to_'
  end
  when backend = 'pg' then do
    numbers = 'select g as n from generate_series(1, ?) g'
    rowsOf = 'select g as n, ''r'' || g as s from generate_series(1, ?) g'
    padded = 'select g as n, repeat(''p'', 200) as pad from generate_series(1, ?) g'
    slowRows = 'select g as n, pg_sleep(case when g = 15001 then 20 else 0 end) as s from generate_series(1, ?) g'
  end
end

/* Nothing listens on the server's port at another loopback address. */
call check 'refused', SQLCONNECT('r', user, password, db, '127.0.0.2'), -1
parse var SQLCA.SQLERRM message '0a'x   /* libpq adds a line that asks whether the server runs */
call check 'its message', message, Per('mysql', "Can't connect to server on '127.0.0.2'" Errno(SQLCA.SQLERRM),,
  'pg', 'connection to server at "127.0.0.2", port' Port(SQLCA.SQLERRM) 'failed: Connection refused')
if backend = 'pg' then call check 'its state', SQLCA.SQLSTATE, '08006'
call check 'status', SQLCA.SQLCODE SQLCA.INTCODE SQLCA.INTERRM, '-1 -1 DABREL-1: Database Error'
call check 'nothing registered', SQLDEFAULT(), ''
/* A host name that no name server can know: a label longer than 63
   characters, which the resolver refuses without asking anyone. */
nohost = copies('h', 64)'.invalid'
call check 'unknown host', SQLCONNECT('u', user, password, db, nohost), -1
/* libpq adds the resolver's words. */
expected = Per('mysql', "Unknown server host '"nohost"' (-2)", 'pg', 'could not translate host name "'nohost'" to address:')
call check 'its message', Per('mysql', SQLCA.SQLERRM, 'pg', left(SQLCA.SQLERRM, length(expected))), expected
call check 'still nothing registered', SQLDEFAULT('u'), -21

/* A statement larger than the server accepts (max_allowed_packet): MySQL's
   server closes the connection. */
if backend = 'mysql' then do
  call check 'packet limit', Root('set global max_allowed_packet = 1048576'), 0
  call check 'connect', SQLCONNECT('p', user, password, db, host), 0
  call check 'limit seen', SQLCOMMAND('select @@max_allowed_packet as m') SQL..M.1, '0 1048576'
  big = "select '"copies('x', 2 * 1048576)"' as v"
  call check 'too large', SQLCOMMAND('s', big), -1
  call check 'its message', Lost(SQLCA.SQLERRM) length(SQLCA.SQLTEXT), 1 length(big)
  call check 'server closed it', SQLCOMMAND('select 1 as x'), -1
  call check 'closed', SQLDISCONNECT('p'), 0
  call check 'new connection', SQLCONNECT('p', user, password, db), 0
  call check 'fits', SQLCOMMAND('s', "select '"copies('y', 1000000)"' as v") length(s.v.1), '0 1000000'
  call check 'limit back', Root('set global max_allowed_packet = default'), 0
  call check 'done with it', SQLDISCONNECT('p'), 0
end

/* The server dies between statements: two statements hold their rows on the
   client (MySQL holds an opened query's, PostgreSQL an executed one's), a
   cursor has read part of its rows, a transaction is open, and a second
   connection (over TCP, the first over the socket) waits. */
call check 'main connection', SQLCONNECT('m', user, password, db), 0
call check 'tcp connection', SQLCONNECT('tcp', user, password, db, host) SQLDEFAULT('m'), '0 0'
call check 'table', SQLCOMMAND('create table t (n int, s varchar(10))'), 0
call check 'rows', SQLCOMMAND('insert into t' Rows(rowsOf, 50)), 0
call check 'committed', SQLCOMMIT(), 0
call check 'uncommitted row', SQLCOMMAND('insert into t values (99, ''lost'')'), 0
held = Per('mysql', 'SQLOPEN', 'pg', 'SQLEXECUTE')
interpret "call check 'first query', SQLPREPARE('q', 'select n, s from t order by n')" held"('q') SQLCA.ROWCOUNT,",
  "'0 0 51'"
interpret "call check 'second query', SQLPREPARE('c', 'select count(*) as k from t')" held"('c'), '0 0'"
call check 'first rows', SQLFETCH('q', 10) q.n.10 q.s.10, '10 10 r10'
call check 'a cursor', SQLPREPARE('cur', Rows(numbers, 3000)) SQLOPEN('cur') SQLFETCH('cur', 10) cur.n.10,,
  '0 0 10 10'
control 'kill' folder
call check 'server killed', rc, 0
call check 'one more row', SQLFETCH('q') q.n q.s, '1 11 r11'
call check 'a batch', SQLFETCH('q', 30) q.n.1 q.n.30 q.n.0, '30 12 41 30'
call check 'the rest', SQLFETCH('q', 0) q.n.10 q.s.10 SQLCA.ROWCOUNT, '10 99 lost 10'
call check 'at the end', SQLFETCH('q') SQLFETCH('q', 5), '0 0'
call check 'other statement', SQLFETCH('c') c.k, '1 51'
/* A PostgreSQL cursor has its batch of rows on the client; the next batch
   needs the server. MySQL holds all its rows. */
call check 'the cursor''s rows held', SQLFETCH('cur', 5) cur.n.5, '5 15'
call check 'the cursor past them', SQLFETCH('cur', 0) SQLCA.SQLCODE, Per('mysql', '2985 0', 'pg', '-1 -1')
if backend = 'pg' then do
  call check 'its state and message', SQLCA.SQLSTATE Lost(SQLCA.SQLERRM), '08006 1'
  call check 'cursor gone', SQLFETCH('cur') SQLCA.INTCODE, '-26 -26'
end
call check 'next statement', SQLCOMMAND('select 1 as x'), -1
call check 'its message', Lost(SQLCA.SQLERRM) SQLCA.SQLCODE SQLCA.INTCODE SQLCA.SQLTEXT, '1 -1 -1 select 1 as x'
call check 'its state', SQLCA.SQLSTATE, Per('mysql', 'HY000', 'pg', '08006')
/* MySQL: the transaction went with the connection, and every statement says
   so until the script rolls it back. PostgreSQL: every call that needs the
   server says the connection is lost. */
call check 'open again', SQLOPEN('q') Ended(), '-1 1'
call check 'execute again', SQLEXECUTE('c') Ended(), '-1 1'
call check 'kept rows after a failed open', SQLFETCH('q'), Per('mysql', 0, 'pg', -26)
call check 'commit', SQLCOMMIT() Ended(), '-1 1'
call check 'catalog', SQLTABLES() SQLCOLUMNS(, , , 't') SQLDATASOURCES() Ended(), '-1 -1 -1 1'
/* MySQL describes held rows from what it holds; PostgreSQL asks the server
   what the table's column says. */
if backend = 'mysql' then
  call check 'held rows described', SQLDESCRIBE('c') c.column.name.1 c.column.type.1, '1 K BIGINT'
else call check 'held rows not described', SQLDESCRIBE('c') Ended(), '-1 1'
call check 'others not', SQLPREPARE('d', 'select 1') SQLDESCRIBE('d') Ended(), '0 -1 1'
if backend = 'pg' then call check 'insert id', PGGETINSERTID() Ended(), '-1 1'
call check 'rollback', SQLROLLBACK(), Per('mysql', 0, 'pg', -1)
call check 'then the library says', SQLDESCRIBE('d') Lost(SQLCA.SQLERRM), '-1 1'
call check 'rollback again', SQLROLLBACK() Lost(SQLCA.SQLERRM), '-1 1'
/* MySQL's DEFAULT selects the connection's database on the server again. */
call check 'other connection', SQLDEFAULT('tcp') SQLCOMMAND('select 1') Lost(SQLCA.SQLERRM) SQLDEFAULT('m'),,
  Per('mysql', '-1 -1 1 -1', 'pg', '0 -1 1 0')
call check 'no server to reach', SQLCONNECT('n', user, password, db), -1
call check 'its message', Lost(SQLCA.SQLERRM), 1
call check 'nor over TCP', SQLCONNECT('n', user, password, db, host) Lost(SQLCA.SQLERRM), '-1 1'
if backend = 'pg' then call check 'its state', SQLCA.SQLSTATE, '08006'
call check 'close and dispose', SQLCLOSE('cur') SQLDISPOSE('cur'), '0 0'
call check 'still current', SQLDEFAULT(), 'M'

control 'restart' folder
call check 'server back', rc, 0
call check 'dead connection stays dead', SQLCOMMAND('select 1 as x') Lost(SQLCA.SQLERRM), '-1 1'
call check 'new connection', SQLCONNECT('n', user, password, db), 0
call check 'committed rows kept', SQLCOMMAND('select count(*) as k, max(n) as top from t') SQL..K.1 SQL..TOP.1,,
  '0 50 50'
call check 'uncommitted row gone', SQLCOMMAND('select count(*) as k from t where n = 99') SQL..K.1, '0 0'
call check 'works on', SQLCOMMAND('insert into t values (51, ''new'')') SQLCOMMIT(), '0 0'
call check 'named statements too', SQLPREPARE('q', 'select max(n) as top from t') SQLOPEN('q'),
  SQLFETCH('q') q.top, '0 0 1 51'

/* The server dies while a cursor streams its rows: the fetch that needs a
   row the server did not send fails, never a silent end. */
call check 'streaming connection', SQLCONNECT('s', user, password, db, host), 0
call check 'large cursor', SQLPREPARE('big', Rows(padded, 500000)) SQLOPEN('big') SQLFETCH('big', 10) big.n.10,,
  '0 0 10 10'
control 'kill' folder
call check 'killed while streaming', rc, 0
do fetched = 10 while SQLFETCH('big') = 1; end
call check 'the fetch fails', SQLCA.SQLCODE Lost(SQLCA.SQLERRM) (fetched < 500000), '-1 1 1'
call check 'and stays at its end', SQLFETCH('big'), Per('mysql', 0, 'pg', -26)
control 'restart' folder
call check 'server back again', rc, 0

/* The server dies while a call waits on it: a statement the server is
   still running, and a cursor's fetch of rows the server is still making
   (row 15001 takes seconds: beyond MySQL's rows read ahead at OPEN, and in
   PostgreSQL's sixteenth batch). */
call check 'waiting connection', SQLCONNECT('w', user, password, db), 0
call KillWhenAsleep
call check 'killed during a statement', SQLCOMMAND(Per('mysql', 'select sleep(20) as s', 'pg', 'select pg_sleep(20)')),
  Lost(SQLCA.SQLERRM) Killed(), '-1 1 0'
control 'restart' folder
call check 'server back a third time', rc, 0
call check 'cursor connection', SQLCONNECT('f', user, password, db), 0
call check 'slow cursor', SQLPREPARE('slow', Rows(slowRows, 30000)) SQLOPEN('slow') SQLFETCH('slow', 10),,
  '0 0 10'
call KillWhenAsleep
do fetched = 10 while SQLFETCH('slow') = 1; end
/* PostgreSQL's batches come whole; MySQL's server dies with the rows it had
   not yet sent. */
if backend = 'mysql' then fetched = fetched > 10 & fetched <= 15000
call check 'killed during a fetch', SQLCA.SQLCODE Lost(SQLCA.SQLERRM) fetched Killed(), '-1 1' Per('mysql', 1, 'pg', 15000) 0
call check 'and it ends there', SQLFETCH('slow'), Per('mysql', 0, 'pg', -26)
control 'restart' folder
call check 'server back a fourth time', rc, 0
call check 'dead ones close', SQLDISCONNECT('m') SQLDISCONNECT('tcp') SQLDISCONNECT('s') SQLDISCONNECT('w'),
  SQLDISCONNECT('f'), '0 0 0 0 0'
call check 'done', SQLDISCONNECT('n'), 0
exit 0

/* The query of the rows 1 to n (one of the texts above, which end in n or
   hold a placemarker for it). */
Rows: procedure
  parse arg text, n
  if pos('?', text) > 0 then return left(text, pos('?', text) - 1) || n || substr(text, pos('?', text) + 1)
  return text || n

/* 1 when the text is one of the client library's messages for a server that
   went away or cannot be reached, or MySQL's refusal of a packet too large
   (which of them comes first depends on timing). */
Lost: procedure
  parse arg message
  known = Per('mysql', 'Server has gone away|Lost connection to server during query|Can''t connect to|' ||,
    'Got a packet bigger than', 'pg', 'connection to the server was lost|server closed the connection unexpectedly|' ||,
    'connection to server at|connection to server on socket')
  do while known \= ''
    parse var known one '|' known
    if pos(one, message) = 1 then return 1
  end
  say '# message:' message
  return 0

/* 1 when the status stem says what a call on the lost connection gives: in
   MySQL, that the transaction went with it and must be rolled back; in
   PostgreSQL, that the connection is lost. */
Ended: procedure expose SQLCA. backend
  if backend = 'pg' then do
    if SQLCA.SQLSTATE = '08006' & Lost(SQLCA.SQLERRM) then return 1
    say '# status:' SQLCA.SQLSTATE
    return 0
  end
  tail = '); end it with SQLROLLBACK'
  if SQLCA.SQLSTATE = 25000 & pos('the transaction was rolled back when the connection was lost (', SQLCA.SQLERRM) = 1 &,
    right(SQLCA.SQLERRM, length(tail)) == tail then return 1
  say '# status:' SQLCA.SQLSTATE SQLCA.SQLERRM
  return 0

/* Has a shell in the background kill the server once a session of it
   sleeps (for up to 20 s), as the server's own process list shows it. */
KillWhenAsleep: procedure expose control folder backend
  if backend = 'mysql' then
    count = 'mariadb --no-defaults -S "$MYSQL_UNIX_PORT" -uroot -N -e "select count(*) from' ,
      'information_schema.processlist where state = ''User sleep''"'
  else count = '$PELMAR_TEST_ADMIN -tAc "select count(*) from pg_stat_activity where wait_event = ''PgSleep''"'
  'rm -f killed.rc'
  call lineout 'killer.sh', 'for i in $(seq 400); do [ "$('count')" -gt 0 ] && break; sleep 0.05; done'
  call lineout 'killer.sh', control 'kill' folder'; echo $? > killed.rc'
  call stream 'killer.sh', 'c', 'close'
  'sh killer.sh >/dev/null 2>&1 &'
  return

/* The kill's exit status, once the shell has written it (within 10 s). */
Killed: procedure
  do 200 while lines('killed.rc') = 0
    'sleep 0.05'
  end
  status = linein('killed.rc')
  call stream 'killed.rc', 'c', 'close'
  return status

/* The port in libpq's message of a refused connection. */
Port: procedure
  parse arg 'port' port 'failed'
  return strip(port)

/* The system error number that ends a connect message, in its parentheses. */
Errno: procedure
  parse arg message
  return substr(message, lastpos(' (', message) + 1)

/* Runs a statement on MySQL's test server as its administrator; the return code. */
Root: procedure
  parse arg statement
  socket = value('MYSQL_UNIX_PORT',,'ENVIRONMENT')
  address system 'mariadb --no-defaults -S "'socket'" -uroot -e "'statement'"'
  return rc
