{ Insertion sort of pseudo-random numbers in an array, each round sorted
  afresh; the inner loop's test reads the element it may move. }
function Work(n, rounds: Integer): Integer;
var a: Variant; i, j, key, round, seed, check: Integer;
begin
  a := VarArrayCreate([0, n - 1], 12);
  seed := 12345;
  check := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      a[i] := seed mod 100000;
    end;
    for i := 1 to n - 1 do
    begin
      key := a[i];
      j := i - 1;
      while (j >= 0) and (a[j] > key) do
      begin
        a[j + 1] := a[j];
        j := j - 1;
      end;
      a[j + 1] := key;
    end;
    check := (check + a[0] + a[n div 2] * 3 + a[n - 1] * 7) mod 1000000;
  end;
  Result := check;
end;

begin
  WriteLn(IntToStr(Work(400, 4)));
end.
