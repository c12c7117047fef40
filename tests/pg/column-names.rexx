/* Result columns whose names cannot be REXX variables: each character a
   symbol cannot hold becomes _, and a name an earlier column of the same
   result has already gets _2, _3, ...; EXPLAIN's rows can be read. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call check 'connect', PGCONNECT(, user, password, db), 0
call check 'create', PGCOMMAND('create table p (id int primary key, name varchar(10))'),
  PGCOMMAND("insert into p values (1, 'Ann'), (2, 'Bob')"), '0 0'

call check 'explain', PGCOMMAND('r', 'explain select * from p') (r.query_plan.0 > 0) left(r.query_plan.1, 8),,
  '0 1 Seq Scan'
call check 'blank, hyphen, accent', PGCOMMAND('r', 'select 1 as "new id", 2 as "x-y", 3 as "café"'),
  r.new_id.1 r.x_y.1 r.caf_.1, '0 1 2 3'
call check 'repeated', PGCOMMAND('r', 'select p.id, q.id, 7 as "ID" from p, p as q where q.id = p.id + 1'),
  r.id.1 r.id_2.1 r.id_3.1, '0 1 2 7'
call check 'returning', PGCOMMAND('n', "insert into p values (3, 'Cy') returning id as ""new id""") n.new_id.1,,
  '0 3'
call check 'cursor', PGPREPARE('q', 'select p.name, q.name from p, p as q where q.id = p.id + 1 order by 1'),
  PGOPEN('q') PGFETCH('q') q.name q.name_2, '0 0 1 Ann Bob'
call PGROLLBACK
exit 0
