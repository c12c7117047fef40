parse arg n
call PGCONNECT 'c', value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call PGCOMMAND 'r', 'select a, b, c, d from t limit' n
