local count = 0
for i = 1, 1000000 do
  local a, b, c = i % 7, i % 11, i % 13
  local p = (a > 3) and (b < 5)
  local q = (c == 0) or not (a == b)
  local r = p ~= q
  if (r and (a ~= 2)) or (not p and (c > 10)) then count = count + 1 end
  if (not (p or q)) ~= (b >= c) then count = count + 2 end
end
print(count)
