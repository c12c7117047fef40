parse arg n
call FLOORMYCONNECT value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call FLOORMYOPEN 'q', 'select a, b, c, d from t limit' n
do while FLOORMYFETCH('q') = 1; end
