parse arg n
call FLOORPGCONNECT value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),,
  value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
call FLOORPGQUERY 'r', 'select a, b, c, d from t limit' n
