local max = math.max
local function lcs(ca, cb, n)
  local t = {}
  for i = 0, n do t[i] = {}; t[i][0] = 0 end
  for j = 0, n do t[0][j] = 0 end
  for i = 1, n do
    for j = 1, n do
      if ca[i] == cb[j] then
        t[i][j] = t[i - 1][j - 1] + 1
      else
        t[i][j] = max(t[i - 1][j], t[i][j - 1])
      end
    end
  end
  return t[n][n]
end
local function work(n, rounds)
  local total, seed = 0, 7
  local ca, cb = {}, {}
  for round = 1, rounds do
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      ca[i] = 97 + (seed // 256) % 4
      seed = (seed * 1103 + 12345) % 65536
      cb[i] = 97 + (seed // 256) % 4
    end
    total = total + lcs(ca, cb, n)
  end
  return total
end
print(work(300, 10))
