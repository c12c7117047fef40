/* LOAD DATA LOCAL INFILE: refused while LOCALINFILE is 0 (the default); with
   it at 1 the file the statement names is sent, and only that one. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', SQLCONNECT('c', user, password, db), 0
call check 'table', SQLCOMMAND('create table t (n int, s varchar(20))'), 0
call check 'off at first', SQLVARIABLE('LOCALINFILE'), 0
do i = 1 to 3
  call lineout 'li.csv', i','word('one two three', i)
  call lineout "it's.csv", 10 * i',q'
end
call lineout 'li.csv'
call lineout "it's.csv"
load = "load data local infile 'li.csv' into table t fields terminated by ','"

call check 'refused', SQLCOMMAND(load) SQLCA.NATIVECODE, '-1 4166'
call check 'why', SQLCA.SQLERRM, 'LOAD DATA LOCAL INFILE is off (the LOCALINFILE setting): the server''s request for',
  'the file "li.csv" was refused'
call check 'nothing loaded', Rows(), 0
call check 'on', SQLVARIABLE('LOCALINFILE', 1), 0
call check 'loads', SQLCOMMAND(load) SQLCA.ROWCOUNT Rows(), '0 3 3'
call check 'the rows', SQLCOMMAND('r', 'select n, s from t order by n') r.s.1 r.s.3, '0 one three'
call check 'a quote in the name', SQLCOMMAND("load data local infile 'it''s.csv' into table t fields terminated by ','"),
  Rows(), '0 6'
call check 'no such file', SQLCOMMAND("load data local infile 'nosuch.csv' into table t") SQLCA.NATIVECODE, '-1 4166'
call check 'its reason', SQLCA.SQLERRM, 'cannot open the local file "nosuch.csv": No such file or directory'
call check 'works on', SQLCOMMAND('select 1 as one') SQL..ONE.1, '0 1'
call check 'prepared too', SQLPREPARE('l', load) SQLEXECUTE('l') SQLCA.ROWCOUNT Rows(), '0 0 3 9'
call check 'off again', SQLVARIABLE('LOCALINFILE', 0) SQLEXECUTE('l') SQLCA.NATIVECODE Rows(), '0 -1 4166 9'
call check 'rollback', SQLROLLBACK() Rows(), '0 0'
call check 'done', SQLDISCONNECT(), 0
exit 0

/* The number of rows in t. */
Rows: procedure expose SQLCA.
  if SQLCOMMAND('k', 'select count(*) as n from t') \= 0 then return 'error' SQLCA.SQLERRM
  return k.n.1
