var count: Integer;

function Ackermann(m, n: Integer): Integer;
begin
  count := count + 1;
  if m = 0 then
    Result := n + 1
  else if n = 0 then
    Result := Ackermann(m - 1, 1)
  else
    Result := Ackermann(m - 1, Ackermann(m, n - 1));
end;

function IsPrime(n: Integer): Boolean;
var d: Integer;
begin
  Result := n > 1;
  d := 2;
  while (d * d <= n) and Result do
  begin
    if n mod d = 0 then Result := False;
    d := d + 1;
  end;
end;

var i, primes: Integer;
begin
  count := 0;
  WriteLn(Ackermann(2, 3));
  WriteLn(count);
  primes := 0;
  for i := 1 to 100 do
    if IsPrime(i) then primes := primes + 1;
  WriteLn(primes);
  i := 10;
  while not (i = 0) do
    i := i - 1;
  WriteLn(i);
  if (3 > 2) or (1 div 1 = 1) then WriteLn(1) else WriteLn(0);
  if not ((2 > 3) and (1 = 1)) then WriteLn(1);
end.
