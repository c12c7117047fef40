/* A server that cannot be reached, one that refuses a statement too large for
   it, and one that dies while statements are open and comes back: each
   failure is -1 with the client library's message, the rows already stored
   on the client still arrive, nothing crashes, and the script goes on with a
   new connection. The script has a server of its own (mysql-server.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TEST_HOST',,'ENVIRONMENT')
socket = value('MYSQL_UNIX_PORT',,'ENVIRONMENT')
control = '"'value('DABREL_TEST_SERVER_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('DABREL_TEST_SERVER_DIR',,'ENVIRONMENT')'"'

/* Nothing listens on the server's port at another loopback address. */
call check 'refused', SQLCONNECT('r', user, password, db, '127.0.0.2'), -1
call check 'its message', SQLCA.SQLERRM, "Can't connect to server on '127.0.0.2'" Errno(SQLCA.SQLERRM)
call check 'status', SQLCA.SQLCODE SQLCA.INTCODE SQLCA.INTERRM, '-1 -1 DABREL-1: Database Error'
call check 'nothing registered', SQLDEFAULT(), ''
/* A host name that no name server can know: a label longer than 63
   characters, which the resolver refuses without asking anyone. */
nohost = copies('h', 64)'.invalid'
call check 'unknown host', SQLCONNECT('u', user, password, db, nohost), -1
call check 'its message', SQLCA.SQLERRM, "Unknown server host '"nohost"' (-2)"
call check 'still nothing registered', SQLDEFAULT('u'), -21

/* A statement larger than the server accepts. */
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

/* The server dies while two statements hold their rows and a transaction
   is open. */
call check 'main connection', SQLCONNECT('m', user, password, db), 0
call check 'table', SQLCOMMAND('create table t (n int, s varchar(10))'), 0
call check 'rows', SQLCOMMAND('insert into t select seq, concat(''r'', seq) from seq_1_to_50'), 0
call check 'committed', SQLCOMMIT(), 0
call check 'uncommitted row', SQLCOMMAND('insert into t values (99, ''lost'')'), 0
call check 'first query', SQLPREPARE('q', 'select n, s from t order by n') SQLOPEN('q') SQLCA.ROWCOUNT, '0 0 51'
call check 'second query', SQLPREPARE('c', 'select count(*) as k from t') SQLOPEN('c'), '0 0'
call check 'first rows', SQLFETCH('q', 10) q.n.10 q.s.10, '10 10 r10'
control 'kill' folder
call check 'server killed', rc, 0
call check 'one more row', SQLFETCH('q') q.n q.s, '1 11 r11'
call check 'a batch', SQLFETCH('q', 30) q.n.1 q.n.30 q.n.0, '30 12 41 30'
call check 'the rest', SQLFETCH('q', 0) q.n.10 q.s.10 SQLCA.ROWCOUNT, '10 99 lost 10'
call check 'at the end', SQLFETCH('q') SQLFETCH('q', 5), '0 0'
call check 'other statement', SQLFETCH('c') c.k, '1 51'
call check 'next statement', SQLCOMMAND('select 1 as x'), -1
call check 'its message', Lost(SQLCA.SQLERRM) SQLCA.SQLCODE SQLCA.INTCODE SQLCA.SQLTEXT, '1 -1 -1 select 1 as x'
/* The transaction went with the connection: every statement says so until
   the script rolls it back. */
call check 'open again', SQLOPEN('q') Ended(), '-1 1'
call check 'kept rows stay after a failed open', SQLFETCH('q'), 0
call check 'commit', SQLCOMMIT() Ended(), '-1 1'
call check 'catalog', SQLTABLES() SQLCOLUMNS(, , , 't') Ended(), '-1 -1 1'
call check 'held rows described', SQLDESCRIBE('c') c.column.name.1 c.column.type.1, '1 K BIGINT'
call check 'others not', SQLPREPARE('d', 'select 1') SQLDESCRIBE('d') Ended(), '0 -1 1'
call check 'rollback ends it', SQLROLLBACK(), 0
call check 'then the library says', SQLDESCRIBE('d') Lost(SQLCA.SQLERRM), '-1 1'
call check 'no server to reach', SQLCONNECT('n', user, password, db), -1
call check 'its message', Lost(SQLCA.SQLERRM), 1
call check 'still current', SQLDEFAULT(), 'M'

control 'restart' folder
call check 'server back', rc, 0
call check 'dead connection stays dead', SQLCOMMAND('select 1 as x') Lost(SQLCA.SQLERRM), '-1 1'
call check 'new connection', SQLCONNECT('n', user, password, db), 0
call check 'committed rows kept', SQLCOMMAND('select count(*) as k, max(n) as top from t') SQL..K.1 SQL..TOP.1, '0 50 50'
call check 'works on', SQLCOMMAND('insert into t values (51, ''new'')') SQLCOMMIT(), '0 0'
call check 'named statements too', SQLPREPARE('q', 'select max(n) as top from t') SQLOPEN('q'),
  SQLFETCH('q') q.top, '0 0 1 51'
/* The server dies while a cursor streams its rows: the fetch that needs a
   row the server did not send fails, never a silent end. */
call check 'streaming connection', SQLCONNECT('s', user, password, db), 0
call check 'large cursor', SQLPREPARE('big', 'select seq as n, repeat(''p'', 200) as pad from seq_1_to_500000'),
  SQLOPEN('big') SQLFETCH('big', 10) big.n.10, '0 0 10 10'
control 'kill' folder
call check 'killed while streaming', rc, 0
do fetched = 10 while SQLFETCH('big') = 1; end
call check 'the fetch fails', SQLCA.SQLCODE Lost(SQLCA.SQLERRM) (fetched < 500000), '-1 1 1'
call check 'and stays at its end', SQLFETCH('big'), 0
control 'restart' folder
call check 'server back again', rc, 0
call check 'dead one closes', SQLDISCONNECT('m') SQLDISCONNECT('s'), '0 0'
call check 'done', SQLDISCONNECT('n'), 0
exit 0

/* 1 when the text is one of the client library's messages for a server that
   went away or cannot be reached, or the server's refusal of a packet too
   large (which of them comes first depends on timing). */
Lost: procedure
  parse arg message
  known = 'Server has gone away|Lost connection to server during query|Can''t connect to|Got a packet bigger than'
  do while known \= ''
    parse var known one '|' known
    if pos(one, message) = 1 then return 1
  end
  say '# message:' message
  return 0

/* 1 when the status stem says that the transaction went with the lost
   connection and must be rolled back. */
Ended: procedure expose SQLCA.
  tail = '); end it with SQLROLLBACK'
  if SQLCA.SQLSTATE = 25000 & pos('the transaction was rolled back when the connection was lost (', SQLCA.SQLERRM) = 1 &,
    right(SQLCA.SQLERRM, length(tail)) == tail then return 1
  say '# status:' SQLCA.SQLSTATE SQLCA.SQLERRM
  return 0

/* The system error number that ends a connect message, in its parentheses. */
Errno: procedure
  parse arg message
  return substr(message, lastpos(' (', message) + 1)

/* Runs a statement on the test server as its administrator; the return code. */
Root: procedure expose socket
  parse arg statement
  address system 'mariadb --no-defaults -S "'socket'" -uroot -e "'statement'"'
  return rc
