/* Ends with a connection open and a change uncommitted. */
call RxFuncAdd 'PGLoadFuncs', 'pelmar', 'PGLoadFuncs'
call PGLoadFuncs
call PGCONNECT 'c', value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call PGCOMMAND 'create table k(a varchar(10))'
call PGCOMMAND 'insert into k values(''kept'')'
call PGCOMMIT
call PGCOMMAND 'insert into k values(''dropped'')'
exit 0
