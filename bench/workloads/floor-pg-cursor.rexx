parse arg n
call FLOORPGCONNECT value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call FLOORPGOPEN 'q', 'select a, b, c, d from t limit' n
do while FLOORPGFETCH('q') = 1; end
