parse arg n
call SQLCONNECT 'c', value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call SQLCOMMAND 'r', 'select a, b, c, d from t limit' n
