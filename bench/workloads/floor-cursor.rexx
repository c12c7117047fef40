parse arg file n
call FLOORCONNECT file
call FLOORPREPARE 'q', 'select a, b, c, d from t limit' n
do while FLOORFETCH('q') = 1; end
