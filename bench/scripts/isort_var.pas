{ isort on a declared array of another size, sorted downwards, the inner
  loop leaving by Break. }
var a: array[700];

function Work(n, rounds: Integer): Integer;
var i, j, key, round, seed, check: Integer;
begin
  seed := 777;
  check := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      a[i] := seed div 1000;
    end;
    for i := 1 to n - 1 do
    begin
      key := a[i];
      j := i - 1;
      while j >= 0 do
      begin
        if a[j] >= key then Break;
        a[j + 1] := a[j];
        j := j - 1;
      end;
      a[j + 1] := key;
    end;
    check := (check + a[0] mod 1000 + a[n div 3] * 3 + a[n - 1] * 7) mod 1000000;
  end;
  Result := check;
end;

begin
  WriteLn(IntToStr(Work(700, 2)));
end.
