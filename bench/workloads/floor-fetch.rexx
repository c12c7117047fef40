parse arg file n
call FLOORCONNECT file
call FLOORQUERY 'r', 'select a, b, c, d from t limit' n
