local function lcs3(a, b, c, n)
  local t = {}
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
  for i = 1, n do
    for j = 1, n do
      for k = 1, n do
        if a[i] == b[j] and b[j] == c[k] then
          t[i][j][k] = t[i - 1][j - 1][k - 1] + 1
        else
          local best = t[i - 1][j][k]
          local x = t[i][j - 1][k]
          if x > best then best = x end
          x = t[i][j][k - 1]
          if x > best then best = x end
          t[i][j][k] = best
        end
      end
    end
  end
  return t[n][n][n]
end
local function work(n, rounds)
  local total, seed = 0, 5
  local a, b, c = {}, {}, {}
  for round = 1, rounds do
    for i = 1, n do
      seed = (seed * 1103 + 12345) % 65536
      a[i] = (seed // 256) % 4
      seed = (seed * 1103 + 12345) % 65536
      b[i] = (seed // 256) % 4
      seed = (seed * 1103 + 12345) % 65536
      c[i] = (seed // 256) % 4
    end
    total = total + lcs3(a, b, c, n)
  end
  return total
end
print(work(40, 2))
