/* Ends with a connection open and a change uncommitted. */
call RxFuncAdd 'SQLLoadFuncs', 'dabrel', 'SQLLoadFuncs'
call SQLLoadFuncs
call SQLCONNECT 'c', value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call SQLCOMMAND 'create table k(a varchar(10))'
call SQLCOMMAND 'insert into k values(''kept'')'
call SQLCOMMIT
call SQLCOMMAND 'insert into k values(''dropped'')'
exit 0
