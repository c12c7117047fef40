/* Result columns whose names cannot be REXX variables: each character a
   symbol cannot hold becomes _, and a name an earlier column of the same
   result has already gets _2, _3, ... (immediate and named statements). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call check 'connect', SQLCONNECT(, user, password, db), 0
call check 'create', SQLCOMMAND('create table p (id int primary key, name varchar(10))'),
  SQLCOMMAND("insert into p values (1, 'Ann'), (2, 'Bob')"), '0 0'

call check 'blank and hyphen', SQLCOMMAND('r', 'select 1 as `new id`, 2 as `x-y`, count(*) from p') r.new_id.1 r.x_y.1,
  r.count___.1 r.new_id.0, '0 1 2 2 1'
call check 'accented', SQLCOMMAND('r', 'select 3 as `café`') r.caf_.1, '0 3'
call check 'repeated', SQLCOMMAND('r', 'select p.id, q.id, 7 as ID from p, p as q where q.id = p.id + 1'),
  r.id.1 r.id_2.1 r.id_3.1, '0 1 2 7'
call check 'open', SQLPREPARE('q', 'select p.name, q.name from p, p as q where q.id = p.id + 1') SQLOPEN('q'), '0 0'
call check 'fetch', SQLFETCH('q') q.name q.name_2, '1 Ann Bob'
call check 'batch', SQLOPEN('q') SQLFETCH('q', 5) q.name.1 q.name_2.1 q.name_2.0, '0 1 Ann Bob 1'
call SQLROLLBACK
exit 0
