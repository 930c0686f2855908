{ Insertion sort of Variants holding texts (made from numbers), compared
  as texts, then a check over the sorted texts. }
function Work(n, rounds: Integer): Integer;
var a: Variant; key: string; i, j, round, seed, check: Integer;
begin
  a := VarArrayCreate([0, n - 1], 12);
  seed := 777;
  check := 0;
  for round := 1 to rounds do
  begin
    for i := 0 to n - 1 do
    begin
      seed := (seed * 1103515245 + 12345) mod 2147483648;
      a[i] := 'w' + IntToStr(seed div 1000);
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
    check := (check + Length(a[0]) + Ord(a[n div 3][2]) * 3 + Length(a[n - 1]) * 7) mod 1000000;
  end;
  Result := check;
end;

begin
  WriteLn(IntToStr(Work(1500, 10)));
end.
