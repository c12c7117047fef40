/* Fills the bench database on the PostgreSQL server: table t of 4 columns with the given number of rows. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg rows
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
if PGCONNECT('c', user, password, db) \= 0 then do; say PGCA.SQLERRM; exit 1; end
call PGCOMMAND 'drop table if exists t'
call PGCOMMAND 'create table t(a integer, b varchar(40), c double precision, d varchar(40))'
call PGCOMMAND , "insert into t select g, 'name ' || g, g / 7.0, 'some text' from generate_series(1, $1) g",,
  'INTEGER', rows
call PGCOMMIT
