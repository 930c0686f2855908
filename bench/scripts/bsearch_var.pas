var words: array[5000];
    i, j, lo, hi, mid, found, n: Integer; key: string;
begin
  n := 5000;
  for i := 0 to n - 1 do
    words[i] := IntToStr(100000 + i * 3);
  found := 0;
  for j := 1 to 20000 do
  begin
    key := IntToStr(100001 + j * 7919 mod 15000);
    lo := 0;
    hi := n - 1;
    while lo <= hi do
    begin
      mid := (lo + hi) div 2;
      if words[mid] = key then
      begin
        found := found + 1;
        lo := hi + 1;
      end
      else if words[mid] < key then
        lo := mid + 1
      else
        hi := mid - 1;
    end;
  end;
  WriteLn(IntToStr(found));
end.
