var keys, names: array[20000];
    n, i, seed, check: Integer;

procedure Sort(lo, hi: Integer);
var i, j, pivot, t: Integer; tn: string;
begin
  i := lo;
  j := hi;
  pivot := keys[(lo + hi) div 2];
  repeat
    while keys[i] > pivot do i := i + 1;
    while keys[j] < pivot do j := j - 1;
    if i <= j then
    begin
      t := keys[i]; keys[i] := keys[j]; keys[j] := t;
      tn := names[i]; names[i] := names[j]; names[j] := tn;
      i := i + 1;
      j := j - 1;
    end;
  until i > j;
  if lo < j then Sort(lo, j);
  if i < hi then Sort(i, hi);
end;

begin
  n := 20000;
  seed := 12345;
  for i := 0 to n - 1 do
  begin
    seed := (seed * 1103515245 + 12345) mod 2147483648;
    keys[i] := seed div 1024;
    names[i] := 'n' + IntToStr(seed mod 1000);
  end;
  Sort(0, n - 1);
  check := 0;
  for i := 1 to n - 1 do
    if keys[i - 1] < keys[i] then check := check + 1;
  WriteLn(IntToStr(check) + ' ' + IntToStr(keys[0]) + ' ' + IntToStr(keys[n div 2]) + ' ' + names[n - 1]);
end.
