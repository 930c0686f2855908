local t
local function lcs3(a, b, c, n)
  t = {}
  for i = 0, n do
    t[i] = {}
    for j = 0, n do t[i][j] = {} end
  end
  for i = 0, n do
    for j = 0, n do
      t[i][j][0] = 0
      t[i][0][j] = 0
      t[0][i][j] = 0
    end
  end
  for k = 1, n do
    for j = 1, n do
      for i = 1, n do
        if a[i] == b[j] and a[i] == c[k] then
          t[i][j][k] = t[i - 1][j - 1][k - 1] + 1
        elseif t[i - 1][j][k] >= t[i][j - 1][k] and t[i - 1][j][k] >= t[i][j][k - 1] then
          t[i][j][k] = t[i - 1][j][k]
        elseif t[i][j - 1][k] >= t[i][j][k - 1] then
          t[i][j][k] = t[i][j - 1][k]
        else
          t[i][j][k] = t[i][j][k - 1]
        end
      end
    end
  end
  return t[n][n][n]
end
local function work(n, rounds)
  local total, seed = 0, 3
  local a, b, c = {}, {}, {}
  for round = 1, rounds do
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      a[i] = (seed // 256) % 3
      seed = (seed * 1103 + 12345) % 65536
      b[i] = (seed // 256) % 3
      seed = (seed * 1103 + 12345) % 65536
      c[i] = (seed // 256) % 3
    end
    total = total + lcs3(a, b, c, n)
  end
  return total
end
print(work(36, 2))
