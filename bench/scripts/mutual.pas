{ Mutual recursion: Hofstadter's female and male sequences, each defined
  by the other. }
function M(n: Integer): Integer; forward;

function F(n: Integer): Integer;
begin
  if n = 0 then
    Result := 1
  else
    Result := n - M(F(n - 1));
end;

function M(n: Integer): Integer;
begin
  if n = 0 then
    Result := 0
  else
    Result := n - F(M(n - 1));
end;

function Work(n, rounds: Integer): Integer;
var i, s, round: Integer;
begin
  s := 0;
  for round := 1 to rounds do
    for i := 0 to n do
      s := (s + F(i) * 3 + M(i)) mod 1000003;
  Result := s;
end;

begin
  WriteLn(IntToStr(Work(19, 4)));
end.
