{ A histogram of words kept in a sorted array: each word of a made-up text
  found by binary search and counted, or inserted in its place. }
function Work(count, rounds: Integer): string;
var words, counts: Variant; n, i, k, lo, hi, mid, seed, found, total, round: Integer; w: string;
begin
  words := VarArrayCreate([0, 2000], 12);
  counts := VarArrayCreate([0, 2000], 12);
  n := 0;
  seed := 7;
  for round := 1 to rounds do
    for i := 1 to count do
    begin
      seed := (seed * 1103 + 12345) mod 65536;
      w := 'w' + IntToStr(seed mod 1500);
      lo := 0;
      hi := n - 1;
      found := -1;
      while lo <= hi do
      begin
        mid := (lo + hi) div 2;
        if words[mid] = w then
        begin
          found := mid;
          Break;
        end;
        if words[mid] < w then lo := mid + 1 else hi := mid - 1;
      end;
      if found >= 0 then
        counts[found] := counts[found] + 1
      else
      begin
        for k := n downto lo + 1 do
        begin
          words[k] := words[k - 1];
          counts[k] := counts[k - 1];
        end;
        words[lo] := w;
        counts[lo] := 1;
        n := n + 1;
      end;
    end;
  total := 0;
  for i := 0 to n - 1 do
    total := (total * 31 + counts[i] * (i + 1)) mod 1000003;
  Result := IntToStr(n) + ' ' + IntToStr(total) + ' ' + words[0] + ' ' + words[n - 1];
end;

begin
  WriteLn(Work(6000, 2));
end.
