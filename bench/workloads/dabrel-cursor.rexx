parse arg n
call SQLCONNECT 'c', value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call SQLPREPARE 'q', 'select a, b, c, d from t limit' n
call SQLOPEN 'q'
do while SQLFETCH('q') = 1; end
