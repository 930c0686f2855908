{ The knight's paths of ten squares from a corner of a 6x6 board, counted
  by backtracking over the eight moves with a board of Integers (the moves
  each square was reached at) and the moves' offsets in declared arrays. }
var board: array[36] of Integer; dx, dy: array[8] of Integer; n, depth, nodes: Integer;

function Tour(x, y, moves: Integer): Integer;
var k, nx, ny: Integer;
begin
  nodes := nodes + 1;
  Result := 0;
  if moves = depth then
  begin
    Result := 1;
    Exit;
  end;
  for k := 0 to 7 do
  begin
    nx := x + dx[k];
    ny := y + dy[k];
    if (nx >= 0) and (nx < n) and (ny >= 0) and (ny < n) then
      if board[ny * n + nx] = 0 then
      begin
        board[ny * n + nx] := moves + 1;
        Result := Result + Tour(nx, ny, moves + 1);
        board[ny * n + nx] := 0;
      end;
  end;
end;

function Work(rounds: Integer): Integer;
var i, round, total: Integer;
begin
  n := 6;
  depth := 10;
  dx[0] := 2; dx[1] := 1; dx[2] := -1; dx[3] := -2; dx[4] := -2; dx[5] := -1; dx[6] := 1; dx[7] := 2;
  dy[0] := 1; dy[1] := 2; dy[2] := 2; dy[3] := 1; dy[4] := -1; dy[5] := -2; dy[6] := -2; dy[7] := -1;
  total := 0;
  nodes := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n * n - 1 do
      board[i] := 0;
    board[0] := 1;
    total := total + Tour(0, 0, 1);
  end;
  Result := total + nodes;
end;

begin
  WriteLn(IntToStr(Work(2)));
end.
