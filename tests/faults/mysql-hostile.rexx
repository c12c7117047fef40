/* A server that misbehaves on purpose (tests/faults/fake-mysql-server.py;
   the user name says how): one that dies while a result arrives, one that
   answers every statement with a request for a file the script never named,
   and a cluster node that aborts a transaction between two statements. A
   lost result is -1 with the client library's message, never a success; no
   byte of a file goes to a server that was not asked to load it; a
   transaction the server ended is never committed in silence. The
   script has a fake server of its own (mysql-hostile.rexx.fake). */
options NOEXT_COMMANDS_AS_FUNCS
host = '127.0.0.1:'value('DABREL_TEST_FAKE_PORT',,'ENVIRONMENT')
log = value('DABREL_TEST_FAKE_LOG',,'ENVIRONMENT')

/* The connection dies after the result's first row: each way of running
   the statement says so. */
ways = "SQLCOMMAND('r', 'select die')|SQLPREPARE('s', 'select die') SQLEXECUTE('s')|" ||,
  "SQLPREPARE('s', 'select die') SQLOPEN('s')"
expected = '-1|0 -1|0 -1'
do n = 1 while ways \= ''
  parse var ways way '|' ways
  parse var expected want '|' expected
  call check way 'connect', SQLCONNECT('d'n, 'dies-in-rows', 'pw', , host), 0
  interpret 'got =' way
  call check way, got, want
  call check way 'error', SQLCA.SQLCODE SQLCA.NATIVECODE SQLCA.SQLERRM, '-1 2013 Lost connection to server during query'
  call check way 'no row count', SQLCA.ROWCOUNT, 0
  if n > 1 then call check way 'nothing to fetch', SQLFETCH('s'), -26
  call check way 'disconnect', SQLDISCONNECT('d'n), 0
end

/* The server asks for a secret file whatever the statement. */
secret = directory()'/secret.txt'
call lineout secret, 'the secret'
call lineout secret
call lineout 'li.csv', '1,one'
call lineout 'li.csv'
call check 'connect', SQLCONNECT('f', 'wants-file', 'pw', secret, host), 0
load = "load data local infile 'li.csv' into table t"
cases = 'LOAD DATA LOCAL INFILE is off (the LOCALINFILE setting): the server''s request for the file "'secret'"' ||,
  ' was refused|the server asked for the local file "'secret'", which the statement does not name: refused|' ||,
  'the server asked for the local file "'secret'" during a statement that loads none: refused'
texts = load'|'load'|select 1'
do setting = 0 to 2
  parse var cases message '|' cases
  parse var texts text '|' texts
  call check 'LOCALINFILE' min(setting, 1), SQLVARIABLE('LOCALINFILE', min(setting, 1)), 0
  call check text 'refused', SQLCOMMAND(text) SQLCA.NATIVECODE, '-1 4166'
  call check text 'why', SQLCA.SQLERRM, message
end
call check 'connection in step', SQLCOMMAND('select 2') SQLCA.NATIVECODE, '-1 4166'
call check 'done', SQLDISCONNECT('f'), 0

/* A cluster node aborts the open transaction while the script is idle; the
   next command, here the database selected again by SQLDEFAULT, gets the
   1213, and the COMMIT after it is refused, never sent. */
call check 'conflict connect', SQLCONNECT('g', 'conflict', 'pw', 'db', host), 0
call check 'a change', SQLCOMMAND('update x set v = 1'), 0
call check 'made current', SQLDEFAULT('g') SQLCA.NATIVECODE SQLCA.SQLSTATE, '-1 1213 40001'
call check 'commit refused', SQLCOMMIT() SQLCA.SQLSTATE SQLCA.NATIVECODE, '-1 40001 1213'
call check 'rollback', SQLROLLBACK(), 0
call check 'another change', SQLCOMMAND('update x set v = 2') SQLCOMMIT() SQLDISCONNECT('g'), '0 0 0'

/* What the server received: the conflict's statements in order, and for
   its requests for files nothing at all. */
sent = ''
requests = 0
do while lines(log) > 0
  parse value linein(log) with event rest
  if event = 'file-request' then requests = requests + 1
  if event = 'file-bytes' then call check 'request' requests 'got nothing', rest, 0
  if event = 'file-content' then call check 'file content sent', rest, ''
  if event = 'select-db' | (event = 'query' & wordpos(word(rest, 1), 'update COMMIT ROLLBACK') > 0) then
    sent = sent'|'strip(event rest)
end
call check 'the conflict as sent', sent, '|query update x set v = 1|select-db db|query ROLLBACK' ||,
  '|query update x set v = 2|query COMMIT'
/* the three cases and the last one */
call check 'requests', requests, 4
exit 0
