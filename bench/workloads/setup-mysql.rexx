/* Fills the bench database on the server: table t of 4 columns with the given number of rows. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg rows
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
if SQLCONNECT('c', user, password, db) \= 0 then do; say SQLCA.SQLERRM; exit 1; end
call SQLCOMMAND 'drop table if exists t'
call SQLCOMMAND 'create table t(a integer, b varchar(40), c double, d varchar(40))'
do first = 1 to rows by 1000
  values = ''
  do i = first to min(rows, first + 999)
    values = values || ',('i", 'name "i"', "i / 7", 'some text')"
  end
  call SQLCOMMAND 'insert into t values' substr(values, 2)
end
call SQLCOMMIT
