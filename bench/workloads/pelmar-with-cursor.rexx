parse arg n
call PGCONNECT 'c', value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call PGPREPARE 'q', 'with r as (select a, b, c, d from t limit' n') select a, b, c, d from r'
call PGOPEN 'q'
do while PGFETCH('q') = 1; end
