parse arg n
call FLOORMYCONNECT value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call FLOORMYQUERY 'r', 'select a, b, c, d from t limit' n
