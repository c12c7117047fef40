/* Statements whose results come in several sets: procedures that select rows.
   The first set is delivered, the others are read off, and the connection
   takes the next statement, COMMIT included. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', SQLCONNECT('c', user, password, db), 0
call check 'table', SQLCOMMAND('create table p (id int primary key, v varchar(10))'), 0
call check 'two sets', SQLCOMMAND('create procedure two() begin select 1 as a union select 2;',
  'select ''x'' as b; end'), 0
call check 'adds and shows', SQLCOMMAND('create procedure add_show(n int) begin insert into p values (n, ''new'');',
  'select id, v from p order by id; end'), 0
call check 'fails later', SQLCOMMAND('create procedure later() begin select 7 as a; select * from nosuch; end'), 0
call check 'adds only', SQLCOMMAND('create procedure add_only(n int) begin insert into p values (n, ''quiet''); end'), 0

/* SQLCOMMAND: the first set into the stem, the rest read off. */
call check 'call two', SQLCOMMAND('r', 'call two()') r.a.0 r.a.1 r.a.2 SQLCA.ROWCOUNT symbol('r.b.0'), '0 2 1 2 2 LIT'
call check 'next statement', SQLCOMMAND('s', 'select 3 as n') s.n.1, '0 3'
call check 'call in a transaction', SQLCOMMAND('r', 'call add_show(1)') r.id.0 r.v.1, '0 1 new'
call check 'commit after the call', SQLCOMMIT(), 0
call check 'other connection', SQLCONNECT('o', user, password, db), 0
call check 'sees the row', SQLCOMMAND('s', 'select count(*) as n from p') s.n.1, '0 1'
call check 'back', SQLDEFAULT('c'), 0

/* A failure in a later set: -1 with the server's message, the first set
   delivered, and the connection still in step. */
call check 'later failure', SQLCOMMAND('r', 'call later()') r.a.1 SQLCA.NATIVECODE, '-1 7 1146'
call check 'later message', (pos('nosuch', SQLCA.SQLERRM) > 0) SQLCA.SQLTEXT, '1 call later()'
call check 'in step after it', SQLCOMMAND('s', 'select 4 as n') s.n.1, '0 4'

/* A procedure without rows: ROWCOUNT from its changes; AUTOCOMMIT commits it. */
call check 'autocommit on', SQLVARIABLE('AUTOCOMMIT', 1), 0
call check 'call without rows', SQLCOMMAND('call add_only(2)') SQLCA.ROWCOUNT, '0 1'
call check 'committed by autocommit', SQLDEFAULT('o') SQLCOMMIT(),
  SQLCOMMAND('s', 'select count(*) as n from p') s.n.1, '0 0 0 2'
call check 'autocommit off', SQLDEFAULT('c') SQLVARIABLE('AUTOCOMMIT', 0), '0 0'

/* Named statements: rows of the first set kept for fetching while the
   connection runs other statements; run again, closed and disposed. */
call check 'prepare', SQLPREPARE('q', 'call add_show(3)'), 0
call check 'open', SQLOPEN('q') SQLCA.ROWCOUNT, '0 3'
call check 'fetch first', SQLFETCH('q') q.id q.v, '1 1 new'
call check 'command meanwhile', SQLCOMMAND('s', 'select 5 as n') s.n.1, '0 5'
call check 'fetch rest', SQLFETCH('q', 0) q.id.2, '2 3'
call check 'execute again', SQLPREPARE('q', 'call two()') SQLEXECUTE('q') SQLFETCH('q', 0) q.a.2, '0 0 2 2'
call check 'open again', SQLOPEN('q') SQLCLOSE('q') SQLOPEN('q') SQLDISPOSE('q'), '0 0 0 0'
call check 'execute later failure', SQLPREPARE('f', 'call later()') SQLEXECUTE('f') SQLCA.NATIVECODE, '0 -1 1146'
call check 'its first set kept', SQLFETCH('f') f.a, '1 7'
call check 'execute without rows', SQLPREPARE('e', 'call add_only(4)') SQLEXECUTE('e') SQLCA.ROWCOUNT, '0 0 1'
call check 'open without rows', SQLPREPARE('e', 'call add_only(5)') SQLOPEN('e'), '0 -13'
call check 'describe a call', SQLPREPARE('d', 'call two()') SQLDESCRIBE('d') d.column.name.1, '0 1 a'
call check 'in step after all', SQLCOMMAND('s', 'select count(*) as n from p') s.n.1, '0 5'
call check 'rollback', SQLROLLBACK(), 0

/* Several statements in one text stay refused by the server. */
call check 'two statements', SQLCOMMAND('select 1; select 2') SQLCA.NATIVECODE, '-1 1064'
call check 'done', SQLDISCONNECT('c') SQLDISCONNECT('o'), '0 0'
exit 0
