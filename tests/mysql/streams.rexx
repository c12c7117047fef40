/* Cursors that stream: a large result comes from the server as SQLFETCH asks
   for it and holds little memory; any other use of the connection meanwhile
   first reads the rest of the rows into the client, and the cursor goes on
   delivering exactly the rows it would have. A small result is counted at
   SQLOPEN as before. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
checked = value('VALGRIND',,'ENVIRONMENT') = ''
big = 30000
if \checked then big = 12000

call check 'connect', SQLCONNECT('c', user, password, db), 0
call check 'second connection', SQLCONNECT('d', user, password, db) SQLDEFAULT('c'), '0 0'
query = 'select seq as n, concat(''v'', seq) as v from seq_1_to_'big
call check 'prepare', SQLPREPARE('a', query) SQLPREPARE('b', query), '0 0'

/* Each way of needing the connection while a cursor has rows waiting on it,
   after some of its rows: the cursor then delivers the rest, every row once. */
needs = "SQLCOMMAND('r', 'select 42 as x') r.x.1" ,
  "|SQLCOMMIT()" ,
  "|SQLROLLBACK()" ,
  "|SQLEXECUTE('b') SQLCLOSE('b')" ,
  "|SQLTABLES('t')" ,
  "|SQLDEFAULT('d') SQLCOMMAND('select 1') SQLDEFAULT('c')" ,
  "|SQLDEFAULT('c')" ,
  "|SQLPREPARE('z', 'select 7 as z') SQLOPEN('z') SQLFETCH('z') z.z"
expect = '0 42|0|0|0 0|0|0 0 0|0|0 0 1 7'
do while needs \== ''
  parse var needs need '|' needs
  parse var expect answer '|' expect
  call check 'open for' need, SQLOPEN('a') SQLCA.ROWCOUNT, '0 0'
  call check 'some rows of' need, SQLFETCH('a', 100) a.n.100, '100 100'
  interpret 'got =' need
  call check need, got, answer
  call check 'the rest after' need, Drain('a'), (big - 100) (big * (big + 1) / 2 - 5050) 'v'big
end

/* Two cursors on one connection, read in turns. */
call check 'two open', SQLOPEN('a') SQLFETCH('a') a.n SQLOPEN('b') SQLFETCH('b', 2) b.n.2, '0 1 1 0 2 2'
call check 'in turns', SQLFETCH('a') a.n SQLFETCH('b') b.n SQLFETCH('a') a.n, '1 2 1 3 1 3'
call check 'a to the end', Drain('a'), (big - 3) (big * (big + 1) / 2 - 6) 'v'big
call check 'b to the end', Drain('b'), (big - 3) (big * (big + 1) / 2 - 6) 'v'big

/* Opened again, closed, prepared again or disconnected while rows wait. */
call check 'again', SQLOPEN('a') SQLFETCH('a') SQLOPEN('a') SQLFETCH('a') a.n, '0 1 0 1 1'
call check 'closed', SQLCLOSE('a') SQLFETCH('a') SQLCOMMAND('r', 'select 5 as x') r.x.1, '0 -26 0 5'
call check 'prepared again', SQLOPEN('a') SQLFETCH('a') SQLPREPARE('a', 'select 9 as n') SQLOPEN('a'),
  SQLFETCH('a') a.n SQLFETCH('a'), '0 1 0 0 1 9 0'
call check 'on the other connection', SQLPREPARE('a', query) SQLDEFAULT('d') SQLOPEN('a') SQLFETCH('a', 10) a.n.10,,
  '0 0 0 10 10'
call check 'that connection closed', SQLDISCONNECT('d') SQLDEFAULT('c'), '0 0'
call check 'the rest kept', Drain('a'), (big - 10) (big * (big + 1) / 2 - 55) 'v'big

/* A small result is held whole and counted at once; a procedure's result
   and SQLEXECUTE's are stored as before. */
call check 'small', SQLPREPARE('s', 'select seq as n from seq_1_to_5') SQLOPEN('s') SQLCA.ROWCOUNT, '0 0 5'
call check 'small rows', SQLFETCH('s', 0) s.n.5 SQLFETCH('s'), '5 5 0'
call check 'nulls and empty values', SQLPREPARE('e', 'select null as n, '''' as v union all select 1, ''x'''),
  SQLVARIABLE('NULLSTRINGOUT', '<null>') SQLOPEN('e') SQLFETCH('e', 0) e.n.1 '['e.v.1']' e.n.2 e.v.2,,
  '0 0 0 2 <null> [] 1 x'
call check 'with parentheses and a comment', SQLPREPARE('p', '/* c */ (select 1 as n) union (select 2)'),
  SQLOPEN('p') SQLCA.ROWCOUNT SQLFETCH('p', 0), '0 0 2 2'
call check 'execute counts', SQLEXECUTE('b') SQLCA.ROWCOUNT SQLCLOSE('b'), '0' big 0
call check 'not a query', SQLPREPARE('u', 'do 1') SQLOPEN('u'), '0 -13'

/* Memory: the rows of a large result are not all held at once. */
if checked then do
  call check 'wide', SQLPREPARE('w', 'select seq as n, repeat(''x'', 200) as pad from seq_1_to_200000'), 0
  before = PeakKb()
  call check 'wide open', SQLOPEN('w'), 0
  n = 0
  do while SQLFETCH('w') = 1; n = n + 1; end
  call check 'wide rows', n, 200000
  grown = PeakKb() - before
  call check 'wide memory' grown 'kB', grown < 10000, 1
end
call check 'disconnect', SQLDISCONNECT('c'), 0
exit 0

/* Fetches the rest of a cursor one row at a time: rows, sum of N, last V. */
Drain: procedure expose a. b. SQLCA.
  parse arg name
  numeric digits 20
  rows = 0; sum = 0; last = ''
  do while SQLFETCH(name) = 1
    rows = rows + 1; sum = sum + value(name'.N'); last = value(name'.V')
  end
  return rows sum last

PeakKb: procedure
  file = '/proc/self/status'
  peak = 0
  do 100
    parse value linein(file) with key ':' amount .
    if key == 'VmHWM' then peak = amount
  end
  call stream file, 'c', 'close'
  return peak
