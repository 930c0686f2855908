local function lcs(a, b, la, lb)
  local t = {}
  for i = 0, la do t[i] = {}; t[i][0] = 0 end
  for j = 0, lb do t[0][j] = 0 end
  for i = 1, la do
    for j = 1, lb do
      if a[i] == b[j] then
        t[i][j] = t[i - 1][j - 1] + 1
      elseif t[i - 1][j] >= t[i][j - 1] then
        t[i][j] = t[i - 1][j]
      else
        t[i][j] = t[i][j - 1]
      end
    end
  end
  return t[la][lb]
end
local function work(n, rounds)
  local total, seed = 0, 7
  local a, b = {}, {}
  for round = 1, rounds do
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      a[i] = (seed // 256) % 6
      seed = (seed * 1103 + 12345) % 65536
      b[i] = (seed // 256) % 6
    end
    total = total + lcs(a, b, n, n)
  end
  return total
end
print(work(160, 2))
